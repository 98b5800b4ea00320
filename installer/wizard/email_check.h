// The e-mail check of the parameters page: a text is accepted when it is not
// empty, its first "@" stands at the second position or later, and its first
// "." stands at least two positions after that "@". Everything else, an
// address whose first "." comes before its "@" included, is rejected.
#pragma once
#include <string_view>

namespace installer::wizard {

bool IsValidEmail(std::string_view address);

}  // namespace installer::wizard
