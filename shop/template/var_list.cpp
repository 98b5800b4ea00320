#include "shop/template/var_list.h"

namespace {

const VarList* in_use = nullptr;

}  // namespace

void var_add(VarList& list, std::string_view name, std::string_view value) {
  if (!nvl_set(list, name, value)) nvl_add(list, name, value);
}

void use_variables(const VarList* list) { in_use = list; }

const std::string* var_lookup(std::string_view name, bool numeric) {
  if (!in_use) return nullptr;
  std::string key;
  if (numeric) key += '&';
  key += name;
  const NameValuePair* pair = nvl_find(*in_use, key);
  return pair ? &pair->value : nullptr;
}
