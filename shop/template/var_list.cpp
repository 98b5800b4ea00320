#include "shop/template/var_list.h"

namespace {
const VarList* variables_in_use = nullptr;
}  // namespace

void var_add(VarList& list, std::string_view name, std::string_view value) {
  list.pairs.push_front(VarPair{std::string(name), std::string(value)});
}

void use_variables(const VarList* list) { variables_in_use = list; }

const std::string* var_lookup(std::string_view name, bool numeric) {
  if (!variables_in_use) return nullptr;
  for (const VarPair& pair : variables_in_use->pairs) {
    std::string_view key = pair.name;
    if (numeric) {
      if (!key.starts_with('&')) continue;
      key.remove_prefix(1);
    }
    if (key == name) return &pair.value;
  }
  return nullptr;
}
