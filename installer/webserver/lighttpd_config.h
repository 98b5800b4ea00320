// lighttpd's configuration as the server itself prints it (`lighttpd -p`):
// every include resolved and every "+=" applied, so each setting appears once
// per block as "name = value".
//
// The dump is read into a flat list of settings, each with the conditions of
// the blocks around it, outermost first. A condition is the field
// ($HTTP["url"] gives "HTTP[url]"), the operator (==, !=, =~, !~, =^, =$)
// and the pattern; a block after "else" gets one condition with the operator
// "else", which no request is assumed to meet. A value is a text (string or
// number) or a list of entries, each a text or "key" => text; nested lists
// are kept as their entries' texts. In a string, \" stands for a quote and
// every other backslash stays, as lighttpd reads it. Nothing is answered for
// a text that does not parse.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

struct LighttpdCondition {
  std::string field;
  std::string op;
  std::string pattern;
};

struct LighttpdEntry {
  std::string key;  // empty for a plain list element
  std::string value;
};

struct LighttpdSetting {
  std::vector<LighttpdCondition> conditions;
  std::string name;
  std::string text;                    // a plain value
  std::vector<LighttpdEntry> entries;  // a list value
};

std::optional<std::vector<LighttpdSetting>> parse_lighttpd_dump(std::string_view dump);

// Whether a request path meets the condition (only $HTTP["url"] conditions
// are judged; any other field answers false).
bool url_meets(const LighttpdCondition& condition, std::string_view path);

}  // namespace installer
