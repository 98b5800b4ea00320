// Argument lines of the customer, order and password commands.
//
// `read_arg` reads the request's next argument line cut to `max_chars` characters (the
// rest of a longer line is dropped); at the end of the input it is empty.
//
// `read_user_id` reads a user id as the user table keeps it: cut to the
// column's 20 characters and without trailing blanks, which the column cannot
// hold. So the id that is looked up is always the id that would be stored,
// and one account can never be added twice under ids that differ only there.
//
// `leading_number` is the decimal integer at the start of a line: blanks,
// then an optional sign, then digits up to the first other character. A line
// that does not start so counts as 0; values beyond the int range stop at
// its ends.
#pragma once
#include <string>
#include <string_view>

#include "shop/front/request.h"

namespace shop {

constexpr std::size_t kArgMaxChars = 31;    // user ids, passwords
constexpr std::size_t kTextMaxChars = 255;  // order texts

std::string read_arg(Request& request, std::size_t max_chars);
std::string read_user_id(Request& request);
int leading_number(std::string_view line);

}  // namespace shop
