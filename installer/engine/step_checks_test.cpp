/*
 * Checks the verdicts of step_checks.cpp case by case. It covers the order in which the URL checks
 * report, the URL each leaves behind, and the text for each unpacking, program-request and rewrite
 * result. The last test builds directories owned by root and by another account, and runs only as
 * root.
 */
#include "installer/engine/step_checks.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <filesystem>

#include "installer/engine/messages.h"
#include "tests/support/scratch_dir.h"

namespace installer::engine {
namespace {

// Two roots are enough to collide by URL ("/cgi-bin") and by directory ("/var/www/html").
const std::vector<ServerRoot> kRoots = {{"/", "/var/www/html"}, {"/cgi-bin", "/usr/lib/cgi-bin"}};

TEST(StepChecks, NewAliasMalformedBeforeCollision) {
  struct Case {
    std::string url;
    std::string dir;
    std::optional<std::string> message;
    std::string kept;
  } cases[] = {
      {"/tradewell/", "/srv/tw", std::nullopt, "/tradewell"}, {"tradewell", "/srv/tw", kInvalidAliasUrl, "tradewell"},
      {"/a/b", "/var/www/html", kInvalidAliasUrl, "/a/b"},  // malformed wins over the collision
      {"/CGI-BIN/", "/srv/tw", kAliasExists, "/CGI-BIN"},     {"/tw", "/VAR/WWW/HTML", kAliasExists, "/tw"},
  };
  for (Case& c : cases) {
    // The URL goes in by reference; c.url afterwards is what the check left, with one trailing "/"
    // gone even when a collision refuses it, as "/CGI-BIN/" becoming "/CGI-BIN".
    EXPECT_EQ(check_new_alias(c.url, c.dir, kRoots), c.message) << c.kept;
    EXPECT_EQ(c.url, c.kept);
  }
}

TEST(StepChecks, NewCgiEmptyThenMalformedThenCollision) {
  struct Case {
    std::string url;
    std::string path;
    bool roots_read;
    std::optional<std::string> message;
  } cases[] = {
      {"/shop-cgi/", "/srv/cgi", true, std::nullopt},
      {"", "/srv/cgi", true, kCgiFieldsEmpty},
      {"/shop-cgi", "", true, kCgiFieldsEmpty},
      {"", "", true, kCgiFieldsEmpty},
      {"shop-cgi", "/usr/lib/cgi-bin", true, kInvalidCgiUrl},
      {"/", "/srv/cgi", true, kInvalidCgiUrl},
      {"/Cgi-Bin/", "/srv/cgi", true, kCgiExists},
      {"/Cgi-Bin/", "/srv/cgi", false, std::nullopt},
  };
  // The last case matches "/cgi-bin" in any letter case but is accepted, because roots_read false
  // makes cgi_is_new skip the collision test.
  for (Case& c : cases) EXPECT_EQ(check_new_cgi(c.url, c.path, c.roots_read, kRoots), c.message) << c.url;
}

TEST(StepChecks, ResultsOfTheUnpackingTheProgramRequestAndTheRewrites) {
  EXPECT_EQ(extract_failure(0, "/srv/tw"), std::nullopt);
  EXPECT_EQ(extract_failure(1, "/srv/tw"), no_extract_privileges("/srv/tw"));
  EXPECT_EQ(extract_failure(2, "/srv/tw"), directory_not_exists("/srv/tw"));
  EXPECT_EQ(extract_failure(3, "/srv/tw"), kCantUnzip);

  EXPECT_EQ(program_request_failure(0, "libc.so.6"), std::nullopt);
  EXPECT_EQ(program_request_failure(1, "libc.so.6"), socket_library_not_loaded("libc.so.6"));
  EXPECT_EQ(program_request_failure(2, "libc.so.6"), kCgiDoesNotWork);
  EXPECT_EQ(program_request_failure(3, "libc.so.6"), kCantConnect);

  struct Case {
    RewriteResult sample, second;
    std::optional<std::string> message;
  } cases[] = {
      {kConfigRewritten, kConfigRewritten, std::nullopt},
      {kConfigWithoutKeys, kConfigRewritten, kBadConfig},
      {kConfigRewritten, kConfigWithoutKeys, kBadConfig},
      {kConfigNotUpdated, kConfigWithoutKeys, kBadConfig},
      {kConfigNotUpdated, kConfigRewritten, kCantUpdateConfig},
      {kConfigRewritten, kConfigNotUpdated, kCantUpdateConfig},
  };
  // The fourth case shows the precedence: one rewrite not updated and one without keys give
  // kBadConfig, not kCantUpdateConfig.
  for (const Case& c : cases) EXPECT_EQ(config_failure(c.sample, c.second), c.message) << c.sample << c.second;
}

// The installation directory and the cgi-bin as the administrator gives them.
TEST(StepChecks, ADirectoryAnotherAccountCouldChangeIsNoPlaceToInstall) {
  // Giving a directory to another account with chown needs root, so the test is skipped under any
  // other account.
  if (::geteuid() != 0) GTEST_SKIP() << "gives directories to other accounts";
  const passwd* nobody = ::getpwnam("nobody");
  ASSERT_NE(nobody, nullptr);
  ScratchDir scratch;
  ::chmod(scratch.path().c_str(), 0755);
  // canonical resolves the links in the scratch path, so the only component another account owns
  // is the one the test makes.
  const std::string base = std::filesystem::canonical(scratch.path()).string();
  std::filesystem::create_directories(base + "/srv/shop");
  std::filesystem::create_directories(base + "/home/bob/shop");
  // shop itself stays root's, yet the expected refusal names /home/bob, the component nobody could
  // change; the message carries nobody's uid.
  ASSERT_EQ(::chown((base + "/home/bob").c_str(), nobody->pw_uid, nobody->pw_gid), 0);
  struct Case {
    std::string directory;
    std::optional<std::string> refusal;
  } cases[] = {
      {base + "/srv/shop", std::nullopt},
      {base + "/srv\\shop", std::nullopt},
      {base + "/home/bob/shop",
       base + "/home/bob belongs to nobody (uid " + std::to_string(nobody->pw_uid) +
           "), who could change what it leads to; the installer works only below directories of root"},
      {base + "/srv/none", base + "/srv/none: No such file or directory"},
      {std::string(600, 'x'), std::string(600, 'x') + ": the path is too long"},
  };
  // A missing directory is refused with the system's error text after its path; the backslash
  // spelling is expected to pass like the slash one.
  for (const Case& c : cases) EXPECT_EQ(check_safe_directory(c.directory), c.refusal) << c.directory;
}

}  // namespace
}  // namespace installer::engine
