/*
 * Fixes the exact texts the user sees: first a table of ports and aliases for the finish address,
 * then a table of every message that names a path, each with its full expected text. Whole strings
 * are compared, line feed and carriage return pairs included, so any change to the wording or the
 * separators fails a test.
 */
#include "installer/engine/messages.h"

#include <gtest/gtest.h>

#include <string>

namespace installer::engine {
namespace {

// The texts that name paths of the installation, as the user reads them.
// The address on the finish page, whatever alias the shop went under.
TEST(Messages, FinishAddressHasOneSlashBetweenItsParts) {
  // Each case gives the port and alias as typed and the site prefix that both sample addresses
  // must begin with; the host is always shop.example.
  struct Case {
    const char* port;
    const char* alias;
    const char* site;  // what both sample shops' addresses begin with
  } cases[] = {
      {"80", "/tradewell", "http://shop.example/tradewell"},
      {"80", "/", "http://shop.example"},
      {"8080", "/", "http://shop.example:8080"},
      {"80", "/tradewell/", "http://shop.example/tradewell"},
      {"", "/tradewell", "http://shop.example/tradewell"},
      {"80", "", "http://shop.example"},
      {"8080", "/shop//", "http://shop.example:8080/shop"},
  };
  for (const Case& c : cases) {
    const std::string site = c.site;
    EXPECT_EQ(finish_address("shop.example", c.port, c.alias), "After finishing installation point your browser to " +
                                                                   site + "/sample/index.html or " + site +
                                                                   "/dbfsample/index.html for test your installation")
        << c.port << " " << c.alias;
  }
}

// Each expected text follows from the paths passed in: "/srv/tw" becomes "/srv/tw/cgi/shop" for
// the program and "/srv/tw/sample/db" for a sample database.
TEST(Messages, NameThePathsOfThisInstallation) {
  struct Case {
    // Filled when the table is built, so every message function has run before the first
    // comparison.
    std::string text;
    const char* expected;
  } cases[] = {
      {program_missing("/srv/tw"), "Can't find file /srv/tw/cgi/shop\n\rUnpack again, please.."},
      {program_copy_failed("/usr/lib/cgi-bin"),
       "Can't copy shop to /usr/lib/cgi-bin\n\rProbably you haven't required disk space or privileges."},
      {rights_not_granted("www-data", "/srv/tw"),
       "Tradewell setup program can't set read/write permissions for your web-server user (www-data) to\n\r"
       "/srv/tw/sample/db or/and /srv/tw/dbfsample/db directories.\n\rPlease, set permissions manually."},
      {socket_library_not_loaded("/lib/x86_64-linux-gnu/libc.so.6"),
       "Fine, it's runned ok but /lib/x86_64-linux-gnu/libc.so.6 couldn't be loaded by your Web Server\n\r"
       "Probably you need to change permissions for this file to allow Web Server load it.\n\r"
       "Set permissions and press \"Finish\" button to finalizing installation."},
      {finish_address("shop.example", "80", "/tradewell"),
       "After finishing installation point your browser to http://shop.example/tradewell/sample/index.html or "
       "http://shop.example/tradewell/dbfsample/index.html for test your installation"},
      {finish_address("shop.example", "8080", "/tradewell"),
       "After finishing installation point your browser to http://shop.example:8080/tradewell/sample/index.html or "
       "http://shop.example:8080/tradewell/dbfsample/index.html for test your installation"},
      {archive_missing("/opt/setup/data.tw"), "Can't find file /opt/setup/data.tw\n\rRun setup again, please.."},
      {user_not_found("www-data"), "User not found: www-data"},
      {cant_create_alias("cannot write /etc/lighttpd/conf-available/50-tradewell.conf"),
       "Can't create alias.\n\rcannot write /etc/lighttpd/conf-available/50-tradewell.conf"},
      {cant_create_alias(""), "Can't create alias. Please, check permissions for write to registry"},
      {no_extract_privileges("/srv/tw"),
       "You haven't privileges for extracting Velcora Tradewell\n\rinto /srv/tw directory."},
  };
  // A mismatch prints both strings, which shows the failing message in full.
  for (const Case& c : cases) EXPECT_EQ(c.text, c.expected);
}

}  // namespace
}  // namespace installer::engine
