// The template variables of one mail request.
//
// A `VarList` holds name/value pairs, newest first: `var_add` puts a pair in
// front, so a name given twice is found with its later value. Names and values
// are kept whole and compared byte for byte. By convention a name that begins
// with "&" is a numeric variable (read by brace fields and expressions); other
// names are text variables.
//
// `var_lookup` searches the list in use, which `use_variables` sets (and
// `render_template` sets for the length of its call); nullptr clears it. The
// key is `name`, or "&" followed by `name` when `numeric` is set. The result is
// the value of the first pair with that exact name, or nullptr when there is
// none or no list is in use. `use_variables` indexes the list by name once
// (n log n), so a lookup costs log n name comparisons however many variables
// a request sends. The list must outlive its use and stay unchanged during it.
#pragma once
#include <deque>
#include <string>
#include <string_view>

struct VarPair {
  std::string name;
  std::string value;
};

struct VarList {
  std::deque<VarPair> pairs;  // newest first
};

void var_add(VarList& list, std::string_view name, std::string_view value);
void use_variables(const VarList* list);
const std::string* var_lookup(std::string_view name, bool numeric);
