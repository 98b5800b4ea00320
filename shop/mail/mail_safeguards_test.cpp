/*
 * Checks the refusals that follow from the two environment limits, case by case. Each case sets or
 * unsets both variables, reads the safeguards, clears the variables and compares the answer for
 * one server and recipient with the expected line.
 */
#include "shop/mail/mail_safeguards.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace shop {

namespace {

// A nullopt field unsets its variable, while an empty string sets it with no entry, which allows
// nothing.
struct Environment {
  std::optional<std::string> servers;
  std::optional<std::string> recipients;
};

// mail_safeguards reads the environment when called, so the variables are set only around that
// call and removed after it, leaving no limit for later cases or tests.
MailSafeguards safeguards_from(const Environment& env) {
  const std::pair<const char*, const std::optional<std::string>*> variables[] = {
      {"TRADEWELL_MAIL_SERVERS", &env.servers}, {"TRADEWELL_MAIL_RECIPIENTS", &env.recipients}};
  for (const auto& [name, value] : variables) {
    if (*value)
      setenv(name, (*value)->c_str(), 1);
    else
      unsetenv(name);
  }
  MailSafeguards safeguards = mail_safeguards();
  unsetenv("TRADEWELL_MAIL_SERVERS");
  unsetenv("TRADEWELL_MAIL_RECIPIENTS");
  return safeguards;
}

TEST(MailSafeguards, ServersAndRecipients) {
  struct Case {
    Environment env;
    std::string server;
    std::string recipient;
    std::optional<std::string> refusal;
  };
  const std::string no_server = "SMTP server not allowed: ";
  const std::string no_recipient = "Recipient not allowed: ";
  // Cases run from no limits through server matching (case, default port 25 on either side, port
  // mismatch, mixed separators, a longer name, bracketed IPv6, an empty list, an empty server) and
  // recipient matching (case, several addresses, subdomains, suffixes, one bad address, routed,
  // display-name, doubled-at, empty local part, empty line, empty list), to both limits, where the
  // server refusal wins.
  const Case cases[] = {
      {{}, "anywhere:2525", "anyone@anywhere", std::nullopt},
      {{"mail.example.com"}, "mail.example.com", "x@y", std::nullopt},
      {{"mail.example.com"}, "MAIL.Example.COM:25", "x@y", std::nullopt},
      {{"mail.example.com:25"}, "mail.example.com", "x@y", std::nullopt},
      {{"mail.example.com"}, "mail.example.com:2525", "x@y", no_server + "mail.example.com:2525\n"},
      {{"mail.example.com:2525"}, "mail.example.com", "x@y", no_server + "mail.example.com\n"},
      {{" a.test ,\tmail.example.com:2525  b.test"}, "mail.example.com:2525", "x@y", std::nullopt},
      {{"mail.example.com"}, "mail.example.com.evil.test", "x@y", no_server + "mail.example.com.evil.test\n"},
      {{"[::1]:2525"}, "[::1]:2525", "x@y", std::nullopt},
      {{""}, "mail.example.com", "x@y", no_server + "mail.example.com\n"},
      {{"mail.example.com"}, "", "x@y", no_server + "\n"},
      {{{}, "example.com"}, "s", "orders@example.com", std::nullopt},
      {{{}, "Example.COM"}, "s", "Orders@EXAMPLE.com", std::nullopt},
      {{{}, "example.com, shop.test"}, "s", "a@shop.test, b@example.com", std::nullopt},
      {{{}, "example.com"}, "s", "orders@mail.example.com", no_recipient + "orders@mail.example.com\n"},
      {{{}, "example.com"}, "s", "orders@example.com.evil.test", no_recipient + "orders@example.com.evil.test\n"},
      {{{}, "example.com"}, "s", "a@example.com, b@evil.test", no_recipient + "a@example.com, b@evil.test\n"},
      {{{}, "example.com"}, "s", "a%evil.test@example.com", no_recipient + "a%evil.test@example.com\n"},
      {{{}, "example.com"}, "s", "Orders <a@example.com>", no_recipient + "Orders <a@example.com>\n"},
      {{{}, "example.com"}, "s", "a@b@example.com", no_recipient + "a@b@example.com\n"},
      {{{}, "example.com"}, "s", "@example.com", no_recipient + "@example.com\n"},
      {{{}, "example.com"}, "s", "", no_recipient + "\n"},
      {{{}, ""}, "s", "a@example.com", no_recipient + "a@example.com\n"},
      {{"mail.example.com", "example.com"}, "other", "a@evil.test", no_server + "other\n"},
  };
  for (const Case& c : cases) {
    OutgoingMail mail{.server = c.server, .recipient = c.recipient};
    // The failure message shows both variables, with "(unset)" when absent, and the mail, so the
    // failing row can be found.
    EXPECT_EQ(mail_refusal(safeguards_from(c.env), mail), c.refusal)
        << c.env.servers.value_or("(unset)") << " / " << c.env.recipients.value_or("(unset)") << ": " << c.server << " "
        << c.recipient;
  }
}

}  // namespace

}  // namespace shop
