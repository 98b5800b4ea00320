#include "shop/common/name_value_list.h"

namespace {

std::string field(std::string_view text) { return std::string(text.substr(0, kPairFieldMaxChars)); }

}  // namespace

void nvl_init(NameValueList& list) {
  list.pairs.clear();
  list.first_with_name.clear();
}

void nvl_add(NameValueList& list, std::string_view name, std::string_view value) {
  list.pairs.push_back({field(name), field(value), 0});
  list.first_with_name.try_emplace(list.pairs.back().name, list.pairs.size() - 1);
}

NameValuePair* nvl_find(NameValueList& list, std::string_view name) {
  auto found = list.first_with_name.find(field(name));
  return found == list.first_with_name.end() ? nullptr : &list.pairs[found->second];
}

const char* nvl_get(const NameValueList& list, std::string_view name) {
  const NameValuePair* pair = nvl_find(const_cast<NameValueList&>(list), name);
  return pair ? pair->value.c_str() : nullptr;
}

int nvl_set(NameValueList& list, std::string_view name, std::string_view value) {
  NameValuePair* pair = nvl_find(list, name);
  if (!pair) return 0;
  pair->value = field(value);
  return 1;
}

void nvl_unmark(NameValueList& list) {
  for (NameValuePair& pair : list.pairs) pair.mark = 0;
}
