/*
 * Checks Machine against the machine the tests run on: its platform identifier, a working socket
 * layer, a non-empty host name, and lookups of the loopback name and address.
 */
#include "installer/port/machine.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace installer::port {
namespace {

TEST(Machine, AnswersOfThisMachine) {
  const Machine machine;
  EXPECT_EQ(machine.platform_id(), kMultiUserPlatform);
  EXPECT_TRUE(machine.start_sockets());
  const auto host = machine.host_name();
  ASSERT_TRUE(host.has_value());
  EXPECT_FALSE(host->empty());
}

TEST(Machine, LookupsOfTheLoopbackNames) {
  const Machine machine;
  const auto addresses = machine.ipv4_addresses("localhost");
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
  EXPECT_TRUE(machine.name_of_address("127.0.0.1").has_value());
  // Text that is no dotted address fails before any lookup.
  EXPECT_FALSE(machine.name_of_address("not an address").has_value());
}

}  // namespace
}  // namespace installer::port
