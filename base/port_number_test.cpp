#include "base/port_number.h"

#include <gtest/gtest.h>

#include <optional>
#include <string_view>

namespace {

TEST(ParsePort, DigitsOnlyFromOneTo65535) {
  struct Case {
    std::string_view text;
    std::optional<unsigned short> port;
  };
  const Case cases[] = {
      {"1", 1},
      {"80", 80},
      {"65534", 65534},
      {"65535", 65535},
      {"00080", 80},  // leading zeros within five digits
      {"09", 9},
      {"0", std::nullopt},
      {"00000", std::nullopt},
      {"65536", std::nullopt},
      {"70000", std::nullopt},  // would wrap to 4464 in sixteen bits
      {"99999", std::nullopt},
      {"100000", std::nullopt},
      {"000080", std::nullopt},  // six characters, whatever their value
      {"", std::nullopt},
      {"+1", std::nullopt},
      {"-1", std::nullopt},
      {" 1", std::nullopt},
      {"1 ", std::nullopt},
      {"8 0", std::nullopt},
      {"80a", std::nullopt},
      {"0x50", std::nullopt},
      {"\xd9\xa1", std::nullopt},  // a digit of another script
  };
  for (const Case& c : cases) EXPECT_EQ(base::parse_port(c.text), c.port) << '"' << c.text << '"';
}

}  // namespace
