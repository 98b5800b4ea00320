#include "shop/catalogue/category_index.h"

#include "shop/dbf/fields.h"

std::size_t CategoryIndex::enter(DbfTable* item) {
  if (field_ == nullptr) {
    sGF_view(item, "category");  // sGF's checks, once: the field is there and holds text
    field_ = find_field(item, "category");
  }
  const std::string_view name = text_in(item->record.data(), *field_);
  auto found = numbers_.find(name);
  if (found == numbers_.end()) {
    found = numbers_.emplace(std::string(name), categories_.size()).first;
    categories_.push_back({std::string(name), item->current});
  }
  categories_[found->second].last_record = item->current;
  return found->second;
}
