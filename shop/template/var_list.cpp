#include "shop/template/var_list.h"

#include <algorithm>
#include <string>

namespace {

bool name_before(const VarPair* pair, std::string_view key) { return pair->name < key; }

}  // namespace

VarIndex::VarIndex(const VarList& list) {
  by_name.reserve(list.pairs.size());
  for (const VarPair& pair : list.pairs) by_name.push_back(&pair);
  std::stable_sort(by_name.begin(), by_name.end(), [](const VarPair* a, const VarPair* b) { return a->name < b->name; });
}

void var_add(VarList& list, std::string_view name, std::string_view value) {
  list.pairs.push_front(VarPair{std::string(name), std::string(value)});
}

const std::string* var_lookup(const VarIndex& variables, std::string_view name, bool numeric) {
  std::string key;
  if (numeric) key += '&';
  key += name;
  auto found = std::lower_bound(variables.by_name.begin(), variables.by_name.end(), key, name_before);
  if (found == variables.by_name.end() || (*found)->name != key) return nullptr;
  return &(*found)->value;
}
