// An ordered list of name/value pairs, each with a mark that callers use to
// remember which pairs they have dealt with. Names compare byte for byte.
// Pairs keep their order and their address for as long as the list lives.
//
// Names and values hold at most `max_field_chars` characters, and longer
// texts are cut, in lookups too: 255 by default, for the pairs of requests,
// customers and orders; a list whose bound is kWholeFields keeps every text
// whole.
//
// The list keeps an index from each name to its first pair, so a lookup costs
// the same however long the list is, and merging n rows into a list is linear
// in n. Change the list through these operations only; a pair's value and
// mark may be changed in place, its name may not. `nvl_add` appends, so a
// name may repeat; `nvl_get`, `nvl_set` and `nvl_find` act on the first pair
// of a name. `nvl_init` empties the list and keeps its field bound.
#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <unordered_map>

namespace shop {

constexpr std::size_t kPairFieldMaxChars = 255;
constexpr std::size_t kWholeFields = std::string::npos;

struct NameValuePair {
  std::string name;
  std::string value;
  int mark = 0;
};

struct NameValueList {
  std::size_t max_field_chars = kPairFieldMaxChars;
  std::deque<NameValuePair> pairs;
  std::unordered_map<std::string, std::size_t> first_with_name;  // name -> position in pairs
};

void nvl_init(NameValueList& list);
void nvl_add(NameValueList& list, std::string_view name, std::string_view value);
const char* nvl_get(const NameValueList& list, std::string_view name);  // nullptr if absent
int nvl_set(NameValueList& list, std::string_view name, std::string_view value);
NameValuePair* nvl_find(NameValueList& list, std::string_view name);
const NameValuePair* nvl_find(const NameValueList& list, std::string_view name);
void nvl_unmark(NameValueList& list);

}  // namespace shop
