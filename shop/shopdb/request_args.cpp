/*
 * Reads a request's argument lines for the shop commands, cutting each to a width and trimming
 * user ids to what the user column stores.
 */
#include "shop/shopdb/request_args.h"

#include <climits>

#include "base/decimal.h"
#include "base/trimmed.h"
#include "shop/shopdb/layout.h"

namespace shop {

std::string read_arg(Request& request, std::size_t max_chars) {
  std::string line;
  request.next_arg(line, max_chars);
  return line;
}

std::string read_user_id(Request& request) {
  std::string user_id = read_arg(request, kUserIdWidth);
  // Trimming comes after the cut, so blanks that the cut brings to the end go too.
  user_id.resize(base::trimmed_end(user_id, " ").size());
  return user_id;
}

int leading_number(std::string_view line) { return static_cast<int>(base::read_integer(line, INT_MIN, INT_MAX).value); }

}  // namespace shop
