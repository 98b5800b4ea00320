/*
 * Builds a form as its own root component with no parent, and tells its backend to forget it on
 * destruction. Lookups scan owned components in creation order, so with repeated names the first
 * one made wins.
 */
#include "installer/forms/form.h"

namespace installer::forms {

Form::Form(Backend& backend, std::string name, std::string caption_, Geometry client_area)
    : Component(*this, nullptr, Kind::form, std::move(name), client_area), backend_(backend) {
  caption = std::move(caption_);
}

Form::~Form() { backend_.forget(*this); }

Component* Form::find(std::string_view name) const {
  for (const auto& c : owned_) {
    if (c->name() == name) return c.get();
  }
  return nullptr;
}

std::vector<Component*> Form::all() const {
  std::vector<Component*> list;
  list.reserve(owned_.size());
  for (const auto& c : owned_) list.push_back(c.get());
  return list;
}

}  // namespace installer::forms
