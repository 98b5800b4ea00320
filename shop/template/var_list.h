// The template variables of one mail request.
//
// A `VarList` holds name/value pairs, newest first: `var_add` puts a pair in
// front, so a name given twice is found with its later value. Names and values
// are kept whole and compared byte for byte. By convention a name that begins
// with "&" is a numeric variable (read by brace fields and expressions); other
// names are text variables.
//
// A `VarIndex` is what the formatter and the evaluator read a list through:
// it orders the list's pairs by name once (n log n), so that `var_lookup`
// costs log n name comparisons however many variables a request sends. The
// list must outlive its index and stay unchanged while the index is used.
// `var_lookup`'s key is `name`, or "&" followed by `name` when `numeric` is
// set; the result is the value of the first pair with that exact name, or
// nullptr when there is none.
#pragma once
#include <deque>
#include <string>
#include <string_view>
#include <vector>

struct VarPair {
  std::string name;
  std::string value;
};

struct VarList {
  std::deque<VarPair> pairs;  // newest first
};

struct VarIndex {
  explicit VarIndex(const VarList& list);
  std::vector<const VarPair*> by_name;  // pairs of one name keep the list's order
};

void var_add(VarList& list, std::string_view name, std::string_view value);
const std::string* var_lookup(const VarIndex& variables, std::string_view name, bool numeric);
