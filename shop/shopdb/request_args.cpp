#include "shop/shopdb/request_args.h"

#include <climits>

#include "shop/front/readers.h"
#include "shop/shopdb/layout.h"

std::string read_arg(std::size_t max_chars) {
  std::string line;
  next_arg(line, max_chars);
  return line;
}

std::string read_user_id() {
  std::string user_id = read_arg(kUserIdWidth);
  user_id.erase(user_id.find_last_not_of(' ') + 1);
  return user_id;
}

int leading_number(std::string_view line) {
  std::size_t i = 0;
  while (i < line.size() && (line[i] == ' ' || (line[i] >= '\t' && line[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < line.size() && (line[i] == '+' || line[i] == '-')) negative = line[i++] == '-';
  long long value = 0;
  for (; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i) {
    value = value * 10 + (line[i] - '0');
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) return INT_MAX;
  return static_cast<int>(value < INT_MIN ? INT_MIN : value);
}
