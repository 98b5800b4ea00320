/*
 * Keeps an ordered list of pairs in a deque, plus a map from each name to the position of its
 * first pair. Every name and value is cut to the list's field bound before it is stored or looked
 * up. `nvl_add` appends a pair, `nvl_find` uses the map, and `nvl_get` and `nvl_set` are built on
 * `nvl_find`.
 */
#include "shop/common/name_value_list.h"

namespace shop {

namespace {

// With `kWholeFields` the bound is npos, so `substr` keeps the whole text.
std::string field(const NameValueList& list, std::string_view text) {
  return std::string(text.substr(0, list.max_field_chars));
}

}  // namespace

void nvl_init(NameValueList& list) {
  list.pairs.clear();
  // The index is cleared along with the pairs. `max_field_chars` stays as it was.
  list.first_with_name.clear();
}

void nvl_add(NameValueList& list, std::string_view name, std::string_view value) {
  list.pairs.push_back({field(list, name), field(list, value), 0});
  // `try_emplace` leaves an existing entry alone, so a repeated name still maps to its first pair.
  // Appending to a deque leaves earlier pairs at their addresses.
  list.first_with_name.try_emplace(list.pairs.back().name, list.pairs.size() - 1);
}

const NameValuePair* nvl_find(const NameValueList& list, std::string_view name) {
  // The name is cut before the lookup, so a 300-character name finds the pair stored under its
  // first 255 characters.
  auto found = list.first_with_name.find(field(list, name));
  return found == list.first_with_name.end() ? nullptr : &list.pairs[found->second];
}

NameValuePair* nvl_find(NameValueList& list, std::string_view name) {
  // The list itself is not const here, so dropping const from the result is sound.
  return const_cast<NameValuePair*>(nvl_find(static_cast<const NameValueList&>(list), name));
}

const char* nvl_get(const NameValueList& list, std::string_view name) {
  const NameValuePair* pair = nvl_find(list, name);
  return pair ? pair->value.c_str() : nullptr;
}

// Returns 0 without adding anything when the name is absent; `read_pairs` then adds it itself.
int nvl_set(NameValueList& list, std::string_view name, std::string_view value) {
  NameValuePair* pair = nvl_find(list, name);
  if (!pair) return 0;
  pair->value = field(list, value);
  return 1;
}

void nvl_unmark(NameValueList& list) {
  for (NameValuePair& pair : list.pairs) pair.mark = 0;
}

}  // namespace shop
