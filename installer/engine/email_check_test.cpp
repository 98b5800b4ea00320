/*
 * A table-driven test of the address check. Each case pairs an address with the exact sentence
 * email_problem must return, or nothing for an address that passes. The single test checks both
 * email_problem and is_valid_email against every case. Lengths are tried exactly at each limit and
 * one past it.
 */
#include "installer/engine/email_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace installer::engine {
namespace {

// 64 is also the local-part limit, so kLongLabel + "a" is one past it and kLongLabel alone is
// exactly at it.
const std::string kLongLabel(64, 'a');  // one more than a domain label may hold

struct AddressCase {
  std::string address;
  std::optional<std::string> problem;  // nothing: an ordinary address
};

// Messages are compared as whole strings, so a changed sentence in email_check.cpp must change
// here too. For the 251-b case, 2 + 251 + 2 = 255, so the total-length check fires before the
// label check. The last two cases count 2 + 63 + 1 + 63 + 1 + 63 + 1 + 60 = 254, and one more e
// makes 255.
const AddressCase kAddresses[] = {
    {"admin@my-shop.com", std::nullopt},
    {"first.last+tag@sub.example.org", std::nullopt},
    {"o'brien@example.ie", std::nullopt},
    {"a@b.c", std::nullopt},
    {"user_name@example.com", std::nullopt},
    {"!#$%&'*+-/=?^_`{|}~@example.com", std::nullopt},
    {"x@a-b-c.d-e", std::nullopt},
    {"x@123.example", std::nullopt},
    {"", "It is empty."},
    {"admin.example.com", "It has no \"@\"."},
    {"a@@b.c", "It has more than one \"@\"."},
    {"a@b@c.d", "It has more than one \"@\"."},
    {"@x.y", "Nothing stands before the \"@\"."},
    {"a@", "Nothing stands after the \"@\"."},
    {"a@localhost", "The part after the \"@\" has no dot."},
    {"my shop@example.com", "The part before the \"@\" holds a blank."},
    {"a,b@example.com", "The part before the \"@\" holds \",\"."},
    {"\"quoted\"@example.com", "The part before the \"@\" holds \"\"\"."},
    {"caf\xe9@example.com", "The part before the \"@\" holds the byte E9 (hexadecimal)."},
    {".a@example.com", "A dot stands first or last before the \"@\", or next to another dot."},
    {"a.@example.com", "A dot stands first or last before the \"@\", or next to another dot."},
    {"a..b@example.com", "A dot stands first or last before the \"@\", or next to another dot."},
    {"a@my_shop.com", "The part after the \"@\" holds \"_\"."},
    {"a@[127.0.0.1]", "The part after the \"@\" holds \"[\"."},
    {"a@.example.com", "A dot stands first or last after the \"@\", or next to another dot."},
    {"a@example.com.", "A dot stands first or last after the \"@\", or next to another dot."},
    {"a@example..com", "A dot stands first or last after the \"@\", or next to another dot."},
    {"a@-shop.com", "A name between dots after the \"@\" begins or ends with \"-\"."},
    {"a@shop-.com", "A name between dots after the \"@\" begins or ends with \"-\"."},
    {"a@shop.com-", "A name between dots after the \"@\" begins or ends with \"-\"."},
    {"a@" + kLongLabel + ".com", "A name between dots after the \"@\" is longer than 63 characters."},
    {"a@" + kLongLabel.substr(1) + ".com", std::nullopt},
    {kLongLabel + "a@example.com", "The part before the \"@\" is longer than 64 characters."},
    {kLongLabel + "@example.com", std::nullopt},
    {"a@" + std::string(251, 'b') + ".c", "It is longer than 254 characters."},
    // 254 characters in names of at most 63, and one more.
    {"a@" + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(63, 'd') + "." + std::string(60, 'e'),
     std::nullopt},
    {"a@" + std::string(63, 'b') + "." + std::string(63, 'c') + "." + std::string(63, 'd') + "." + std::string(61, 'e'),
     "It is longer than 254 characters."},
};

TEST(EmailCheck, AcceptsOrdinaryAddressesAndNamesWhatIsWrongWithOthers) {
  for (const AddressCase& c : kAddresses) {
    // Streaming the address names the failing case, since all the cases share one test.
    EXPECT_EQ(email_problem(c.address), c.problem) << c.address;
    // !c.problem is true only when no problem is expected, which matches how is_valid_email is
    // defined.
    EXPECT_EQ(is_valid_email(c.address), !c.problem) << c.address;
  }
}

}  // namespace
}  // namespace installer::engine
