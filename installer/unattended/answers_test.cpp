/*
 * Tests parse_answers with tables: sound texts with the field and value each must yield, and
 * refused texts with the exact error each must give. A member pointer in each read case picks the
 * field to compare, and the gtest messages carry the text so a failing row can be found. Other
 * keys of a read case are not checked.
 */
#include "installer/unattended/answers.h"

#include <gtest/gtest.h>

namespace installer::unattended {
namespace {

// One sound text, the Answers member it must set and the value that member must hold.
struct ReadCase {
  const char* text;
  std::optional<std::string> Answers::*field;
  const char* value;
};

// What a sound file says, as the lines are written in practice.
TEST(AnswersFile, ValuesAreReadAsWritten) {
  // The rows cover blanks and carriage returns, comments after a space or tab, "#" and "=" inside
  // values, the port and report bounds, a 31-character password, a 0x7f byte that is not refused,
  // and each branch choice with its keys.
  const ReadCase cases[] = {
      {"host=shop.example", &Answers::host, "shop.example"},
      {"  host \t=\t shop.example  ", &Answers::host, "shop.example"},
      {"host = shop.example\r\n", &Answers::host, "shop.example"},
      {"port = 8080 # the shop's port", &Answers::port, "8080"},
      {"port = 8080\t# after a tab", &Answers::port, "8080"},
      {"# a comment\n\n   \nemail = admin@shop.example\n", &Answers::email, "admin@shop.example"},
      {"   # indented comment\r\nemail = a@b.c\r\n", &Answers::email, "a@b.c"},
      {"extract_dir = /srv/www/shop#2", &Answers::extract_dir, "/srv/www/shop#2"},
      {"extract_dir = /srv/a=b", &Answers::extract_dir, "/srv/a=b"},
      {"web_user = www data", &Answers::web_user, "www data"},
      {"server_config = /etc/lighttpd/lighttpd.conf", &Answers::server_config, "/etc/lighttpd/lighttpd.conf"},
      {"report = 127.0.0.1:7359", &Answers::report, "127.0.0.1:7359"},
      {"port = 1", &Answers::port, "1"},
      {"port = 65535", &Answers::port, "65535"},
      {"report = h:65535", &Answers::report, "h:65535"},
      {"admin_password = 1234567890123456789012345678901", &Answers::admin_password, "1234567890123456789012345678901"},
      {"host = a\x7f"
       "b",
       &Answers::host,
       "a\x7f"
       "b"},
      {"alias = existing\nalias_url = /\ninstall_dir = /srv/www/shop", &Answers::install_dir, "/srv/www/shop"},
      {"alias = new\nalias_url = /shop\nalias_dir = /srv/shop", &Answers::alias_dir, "/srv/shop"},
      {"cgi = existing\ncgi_url = /cgi-bin", &Answers::cgi_url, "/cgi-bin"},
      {"cgi = new\ncgi_url = /cgi\ncgi_dir = /srv/cgi", &Answers::cgi_dir, "/srv/cgi"},
  };
  // ASSERT stops the test at the first refused row, so later rows are not tried.
  for (const ReadCase& c : cases) {
    ParsedAnswers parsed = parse_answers(c.text);
    ASSERT_TRUE(parsed.answers) << c.text << ": " << parsed.error;
    // Reads the member the row names out of the parsed Answers and compares it; an unset member is
    // a mismatch.
    EXPECT_EQ((*parsed.answers).*(c.field), std::optional<std::string>(c.value)) << c.text;
  }
}

// Fields the text does not set stay empty optionals, and an empty text is a sound file with
// nothing set.
TEST(AnswersFile, KeysNotGivenStayUnset) {
  ParsedAnswers parsed = parse_answers("email = a@b.c\n");
  ASSERT_TRUE(parsed.answers);
  EXPECT_FALSE(parsed.answers->host);
  EXPECT_FALSE(parsed.answers->port);
  EXPECT_FALSE(parsed.answers->report);
  EXPECT_TRUE(parse_answers("").answers);
}

struct RefusedCase {
  // A string_view so that a row can hold an embedded NUL; the "host = a\0b" row gives its length
  // 10 explicitly, which a C string would cut at the NUL.
  std::string_view text;
  const char* error;
};

TEST(AnswersFile, RefusalsNameTheLine) {
  // The errors show how lines are counted: blank and comment lines are counted, and "\r\n" lines
  // count once each. Stray branch keys are named at their own line and missing needs at the
  // branch's line. Out-of-range ports such as 0, 65536 or 99999 are refused just as malformed ones
  // like "+80" or "8 0".
  const RefusedCase cases[] = {
      {"hots = a", "answers line 1: unknown key \"hots\""},
      {"HOST = a", "answers line 1: unknown key \"HOST\""},
      {"# c\nhost a", "answers line 2: not a \"key = value\" line"},
      {"host = a\r\n\r\nhost = b\r\n", "answers line 3: host is given twice (first on line 1)"},
      {"host =", "answers line 1: host has no value"},
      {"host = # nothing", "answers line 1: host has no value"},
      {"= a", "answers line 1: unknown key \"\""},
      {std::string_view("host = a\0b", 10), "answers line 1: holds a control character"},
      {"port = 0", "answers line 1: port is a number from 1 to 65535, not \"0\""},
      {"port = 65536", "answers line 1: port is a number from 1 to 65535, not \"65536\""},
      {"port = 80x", "answers line 1: port is a number from 1 to 65535, not \"80x\""},
      {"port = 70000", "answers line 1: port is a number from 1 to 65535, not \"70000\""},
      {"port = 99999", "answers line 1: port is a number from 1 to 65535, not \"99999\""},
      {"port = +80", "answers line 1: port is a number from 1 to 65535, not \"+80\""},
      {"port = 8 0", "answers line 1: port is a number from 1 to 65535, not \"8 0\""},
      {"report = h:0", "answers line 1: report is host:port, not \"h:0\""},
      {"report = h:65536", "answers line 1: report is host:port, not \"h:65536\""},
      {"admin_password = 12345678901234567890123456789012",
       "answers line 1: admin_password has more than 31 characters"},
      {"host = a\x1f"
       "b",
       "answers line 1: holds a control character"},
      {"report = 127.0.0.1:99999", "answers line 1: report is host:port, not \"127.0.0.1:99999\""},
      {"alias = maybe", "answers line 1: alias is \"existing\" or \"new\", not \"maybe\""},
      {"email = a@b.c\nalias = existing", "answers line 2: alias = existing needs alias_url"},
      {"alias = new\nalias_url = /shop", "answers line 1: alias = new needs alias_dir"},
      {"alias = new\nalias_url = /s\nalias_dir = /d\ninstall_dir = /d/x",
       "answers line 4: install_dir does not go with alias = new"},
      {"alias = existing\nalias_url = /\nalias_dir = /d",
       "answers line 3: alias_dir does not go with alias = existing"},
      {"alias_url = /shop", "answers line 1: alias_url needs alias = existing or alias = new"},
      {"cgi = new\ncgi_url = /cgi", "answers line 1: cgi = new needs cgi_dir"},
      {"cgi = existing\ncgi_url = /cgi-bin\ncgi_dir = /x", "answers line 3: cgi_dir does not go with cgi = existing"},
      {"\ncgi_dir = /x", "answers line 2: cgi_dir needs cgi = existing or cgi = new"},
  };
  // EXPECT rather than ASSERT, so every refused row is checked and each mismatch is reported with
  // its text.
  for (const RefusedCase& c : cases) {
    ParsedAnswers parsed = parse_answers(c.text);
    EXPECT_FALSE(parsed.answers) << c.text;
    EXPECT_EQ(parsed.error, c.error) << c.text;
  }
}

}  // namespace
}  // namespace installer::unattended
