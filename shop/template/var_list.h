// The template variables of one mail request.
//
// A `VarList` is a name/value list (name_value_list.h) that keeps its names
// and values whole. `var_add` gives a name its value: a name given twice is
// found with its later value. Names compare byte for byte. By convention a
// name that begins with "&" is a numeric variable (read by brace fields and
// expressions); other names are text variables.
//
// `var_lookup`'s key is `name`, or "&" followed by `name` when `numeric` is
// set; the result is the value of that name, or nullptr when there is none.
// A lookup costs the same however many variables a request sends (the list
// keeps an index of its names).
#pragma once
#include <string>
#include <string_view>

#include "shop/common/name_value_list.h"

namespace shop {

struct VarList : NameValueList {
  VarList() { max_field_chars = kWholeFields; }
};

void var_add(VarList& list, std::string_view name, std::string_view value);
const std::string* var_lookup(const VarList& variables, std::string_view name, bool numeric);

}  // namespace shop
