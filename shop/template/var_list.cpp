#include "shop/template/var_list.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

// The list in use and its pairs ordered by name; pairs of one name keep the
// list's order, so the first of them is the newest.
struct VariablesInUse {
  const VarList* list = nullptr;
  std::vector<const VarPair*> by_name;
};

VariablesInUse in_use;

bool name_before(const VarPair* pair, std::string_view key) { return pair->name < key; }

}  // namespace

void var_add(VarList& list, std::string_view name, std::string_view value) {
  list.pairs.push_front(VarPair{std::string(name), std::string(value)});
}

void use_variables(const VarList* list) {
  in_use.list = list;
  in_use.by_name.clear();
  if (!list) return;
  in_use.by_name.reserve(list->pairs.size());
  for (const VarPair& pair : list->pairs) in_use.by_name.push_back(&pair);
  std::stable_sort(in_use.by_name.begin(), in_use.by_name.end(),
                   [](const VarPair* a, const VarPair* b) { return a->name < b->name; });
}

const std::string* var_lookup(std::string_view name, bool numeric) {
  if (!in_use.list) return nullptr;
  std::string key;
  if (numeric) key += '&';
  key += name;
  auto found = std::lower_bound(in_use.by_name.begin(), in_use.by_name.end(), key, name_before);
  if (found == in_use.by_name.end() || (*found)->name != key) return nullptr;
  return &(*found)->value;
}
