/*
 * Checks default_safeguards on a table of cases, from the sample shops as shipped to input that
 * allows nothing, and checks config_value on a CRLF configuration with a repeated key.
 */
#include "installer/engine/safeguards.h"

#include <gtest/gtest.h>

namespace installer::engine {
namespace {

// Finds a key in the environment. A missing key fails the test and then compares as an empty
// string.
std::string value_of(const Environment& environment, const std::string& name) {
  for (const auto& [key, value] : environment)
    if (key == name) return value;
  ADD_FAILURE() << name << " is not set";
  return {};
}

TEST(DefaultSafeguards, NameTheInstallationTheShopsServersAndTheMerchantsDomains) {
  struct Case {
    const char* what;
    std::string email;
    std::vector<std::string> configs;
    std::string servers;
    std::string recipients;
  } cases[] = {
      {"the sample shops as shipped",
       "admin@my-shop.com",
       {"CGISCRIPT = /cgi-bin/shop\r\nMAIL_SERVER = 127.0.0.1\r\nMAIL_TO = orders@example.com\r\n",
        "MAIL_SERVER = 127.0.0.1\nMAIL_TO = orders@example.com\n"},
       "127.0.0.1",
       "my-shop.com, example.com"},
      {"servers and domains each once, case of domains folded",
       "Admin@Shop.Example",
       {"MAIL_SERVER = mail.shop.example:587\nMAIL_TO = a@SHOP.example, b@other.example\n",
        "MAIL_SERVER=127.0.0.1\nMAIL_TO=c@shop.example\n"},
       "mail.shop.example:587, 127.0.0.1",
       "shop.example, other.example"},
      {"comments, lower-case keys and unusable values are passed over",
       "admin@shop.example",
       {"# MAIL_SERVER = evil.example\nmail_server = lower.example\nMAIL_SERVER = two words\n"
        "MAIL_TO = not an address, x@bad_domain!\n"},
       "",
       "shop.example"},
      {"no configuration and no usable address allow nothing", "nobody", {}, "", ""},
  };
  // Every case uses the same installation directory, so only the two mail lists differ from case
  // to case. In each expectation the merchant's domain comes first in the recipients.
  for (const Case& c : cases) {
    Environment environment = default_safeguards("/srv/shop", c.email, c.configs);
    EXPECT_EQ(value_of(environment, "TRADEWELL_DATABASE_ROOT"), "/srv/shop") << c.what;
    EXPECT_EQ(value_of(environment, "TRADEWELL_MAIL_SERVERS"), c.servers) << c.what;
    EXPECT_EQ(value_of(environment, "TRADEWELL_MAIL_RECIPIENTS"), c.recipients) << c.what;
  }
}

TEST(ConfigValue, TakesTheFirstSettingOfThatName) {
  // The MAIL_TO line has blanks before its key and around its value, and MAIL_TO is repeated; the
  // first value wins, trimmed.
  const std::string config = "CGISCRIPT = /cgi-bin/shop\r\n  MAIL_TO =  a@b.c  \r\nMAIL_TO = second@b.c\n";
  EXPECT_EQ(config_value(config, "MAIL_TO"), "a@b.c");
  EXPECT_EQ(config_value(config, "CGISCRIPT"), "/cgi-bin/shop");
  EXPECT_EQ(config_value(config, "DATABASE"), std::nullopt);
}

}  // namespace
}  // namespace installer::engine
