/*
 * var_add replaces an existing name's value through nvl_set or appends a new pair; var_lookup
 * builds the key, prefixing "&" for numeric lookups.
 */
#include "shop/template/var_list.h"

#include <string>

namespace shop {

void var_add(VarList& list, std::string_view name, std::string_view value) {
  if (!nvl_set(list, name, value)) nvl_add(list, name, value);
}

const std::string* var_lookup(const VarList& variables, std::string_view name, bool numeric) {
  std::string key;
  if (numeric) key += '&';
  key += name;
  const NameValuePair* pair = nvl_find(variables, key);
  return pair ? &pair->value : nullptr;
}

}  // namespace shop
