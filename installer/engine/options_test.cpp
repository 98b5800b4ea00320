/*
 * Checks the command-line parsing on accepted, incomplete and unknown arguments, and checks that
 * starting_plan carries every option into the plan along with the archive path.
 */
#include "installer/engine/options.h"

#include <gtest/gtest.h>

namespace installer::engine {
namespace {

TEST(InstallOptions, CommandLine) {
  struct Case {
    std::vector<std::string> arguments;
    // nullopt when every argument is taken; otherwise the exact argument expected back.
    std::optional<std::string> refused;
    std::string server_config, registry, report;
  } cases[] = {
      {{}, std::nullopt, "", "", ""},
      {{"--server-config", "/srv/l.conf", "--report=127.0.0.1:9"}, std::nullopt, "/srv/l.conf", "", "127.0.0.1:9"},
      {{"--registry", "/srv/r.reg"}, std::nullopt, "", "/srv/r.reg", ""},
      {{"--report"}, "--report", "", "", ""},
      {{"--report="}, "--report=", "", "", ""},
      {{"--answers", "x"}, "--answers", "", "", ""},
      {{"--server-configx=1"}, "--server-configx=1", "", "", ""},
  };
  for (const Case& c : cases) {
    InstallOptions options;
    EXPECT_EQ(parse_install_options(c.arguments, options), c.refused);
    // After a refusal the fields are not compared, since arguments before the refused one may
    // already have been stored.
    if (c.refused) continue;
    EXPECT_EQ(options.server_config, c.server_config);
    EXPECT_EQ(options.registry, c.registry);
    EXPECT_EQ(options.report, c.report);
  }
}

TEST(InstallOptions, StartTheirPlan) {
  InstallOptions options;
  options.server_config = "/etc/lighttpd/lighttpd.conf";
  options.registry = "/srv/r.reg";
  options.report = "127.0.0.1:9";
  options.admin_password = "Secret1";
  const Plan plan = starting_plan(options, "/opt/tradewell");
  EXPECT_EQ(plan.server_config, "/etc/lighttpd/lighttpd.conf");
  EXPECT_EQ(plan.registry, "/srv/r.reg");
  EXPECT_EQ(plan.report, "127.0.0.1:9");
  EXPECT_EQ(plan.admin_password, "Secret1");
  EXPECT_EQ(plan.archive, "/opt/tradewell/data.tw");
  // starting_plan never sets the port, so this is the default the Plan itself carries.
  EXPECT_EQ(plan.port, "80");
}

}  // namespace
}  // namespace installer::engine
