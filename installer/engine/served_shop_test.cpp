// The shop as a browser reaches it, through a real lighttpd that runs the
// shop program as CGI on 127.0.0.1.
#include "installer/engine/served_shop.h"

#include <gtest/gtest.h>

#include "installer/port/poll_event_loop.h"
#include "tests/support/lighttpd.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace installer::engine {
namespace {

// Runs against a lighttpd that serves the scratch site's htdocs and runs the shop program at
// /cgi-bin/shop, with a fresh scratch directory as the database.
TEST(ServedShop, RunsCommandsThroughTheServerAndReadsStatusCodes) {
  ScratchDir site;
  ScratchDir database;
  Lighttpd server(site.path(), {{"shop", shop_binary()}});
  ASSERT_TRUE(server.ok());
  write_file(site.file("htdocs/page.html"), "<p>page</p>");
  port::PollEventLoop loop;
  const ServedShop served{loop, "127.0.0.1", std::to_string(server.port()), 10};

  // These three commands depend on their order. With no password set, CHECKPWD answers "Ok";
  // SETPWD then sets "secret", and the same CHECKPWD then answers "Illegal password".
  EXPECT_EQ(shop_command(served, "/cgi-bin/shop", database.path(), "CHECKPWD", {"anything"}), "Ok");
  EXPECT_EQ(shop_command(served, "/cgi-bin/shop", database.path(), "SETPWD", {"secret", ""}), "Ok");
  EXPECT_EQ(shop_command(served, "/cgi-bin/shop", database.path(), "CHECKPWD", {"anything"}), "Illegal password");
  // Not a program's answer: a page, a missing program.
  EXPECT_EQ(shop_command(served, "/page.html", database.path(), "CHECKPWD", {"x"}), std::nullopt);
  EXPECT_EQ(shop_command(served, "/cgi-bin/missing", database.path(), "CHECKPWD", {"x"}), std::nullopt);

  EXPECT_EQ(get_status(served, "/page.html"), 200);
  EXPECT_EQ(get_status(served, "/missing.html"), 404);
}

TEST(ServedShop, NoServerNoAnswer) {
  port::PollEventLoop loop;
  // Nothing listens on the chosen port, so both calls see no answer.
  const ServedShop nobody{loop, "127.0.0.1", std::to_string(free_loopback_port()), 5};
  EXPECT_EQ(get_status(nobody, "/"), 0);
  EXPECT_EQ(shop_command(nobody, "/cgi-bin/shop", "/tmp", "CHECKPWD", {"x"}), std::nullopt);
}

}  // namespace
}  // namespace installer::engine
