/*
 * Runs parse_server_address over a table of texts with default port 25. For each accepted text it
 * checks the host and port, and for each rejected text it checks that nothing comes back.
 */
#include "shop/mail/server_address.h"

#include <gtest/gtest.h>

namespace shop {

namespace {

TEST(ServerAddress, HostAndPort) {
  struct Case {
    const char* text;
    std::optional<ServerAddress> expected;
  };
  // The rejected texts cover an empty host, a missing, zero, out-of-range or non-numeric port, an
  // unclosed bracket, text after a bracket without a colon, and empty brackets.
  const Case cases[] = {
      {"mail.example.com", ServerAddress{"mail.example.com", 25}},
      {"mail.example.com:2525", ServerAddress{"mail.example.com", 2525}},
      {"127.0.0.1", ServerAddress{"127.0.0.1", 25}},
      {"127.0.0.1:65535", ServerAddress{"127.0.0.1", 65535}},
      {"127.0.0.1:1", ServerAddress{"127.0.0.1", 1}},
      {"::1", ServerAddress{"::1", 25}},
      {"2001:db8::25", ServerAddress{"2001:db8::25", 25}},
      {"[::1]", ServerAddress{"::1", 25}},
      {"[2001:db8::25]:587", ServerAddress{"2001:db8::25", 587}},
      {"", std::nullopt},
      {":25", std::nullopt},
      {"host:", std::nullopt},
      {"host:0", std::nullopt},
      {"host:65536", std::nullopt},
      {"host:25x", std::nullopt},
      {"host:-1", std::nullopt},
      {"[::1", std::nullopt},
      {"[::1]25", std::nullopt},
      {"[]:25", std::nullopt},
  };
  for (const Case& c : cases) {
    std::optional<ServerAddress> address = parse_server_address(c.text, 25);
    // ASSERT leaves the test at the first mismatch in presence, so the dereferences below never
    // touch an empty optional.
    ASSERT_EQ(address.has_value(), c.expected.has_value()) << c.text;
    if (!address) continue;
    EXPECT_EQ(address->host, c.expected->host) << c.text;
    EXPECT_EQ(address->port, c.expected->port) << c.text;
  }
}

}  // namespace

}  // namespace shop
