// An ordered list of name/value pairs, each with a mark that callers use to
// remember which pairs they have dealt with. Names and values hold at most 255
// characters; longer texts are cut. Names compare byte for byte. Pairs keep
// their address for as long as the list lives.
#pragma once
#include <deque>
#include <string>
#include <string_view>

constexpr std::size_t kPairFieldMaxChars = 255;

struct NameValuePair {
  std::string name;
  std::string value;
  int mark = 0;
};

struct NameValueList {
  std::deque<NameValuePair> pairs;
};

void nvl_init(NameValueList& list);
void nvl_add(NameValueList& list, std::string_view name, std::string_view value);
const char* nvl_get(const NameValueList& list, std::string_view name);  // nullptr if absent
int nvl_set(NameValueList& list, std::string_view name, std::string_view value);
NameValuePair* nvl_find(NameValueList& list, std::string_view name);
void nvl_unmark(NameValueList& list);
