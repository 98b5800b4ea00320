/*
 * Checks the texts of server_verdict.h against literal expectations. identify_server runs over a
 * table of Server values, verdict_for is fed identify_server's own output on both branches, and
 * the summary and message builders are checked last. Each table loop streams the input value into
 * its failure message, so a failing row names itself.
 */
#include "installer/probes/server_verdict.h"

#include <gtest/gtest.h>

namespace installer::probes {
namespace {

TEST(IdentifyServer, ProductAndVersionFromTheServerValue) {
  struct Case {
    const char* value;
    bool unknown;
    const char* version;
    ServerProduct product;
  };
  // The rows cover each branch: three versioned Windows values and the bare "Microsoft-IIS", whose
  // 13 characters leave nothing past index 14 and so an empty version. Then a prefix with nothing
  // after a blank, a prefix with text after one, "Apache" without the slash its prefix needs, a
  // known name not at position 0, an unlisted product and the empty value.
  const Case cases[] = {
      {"Microsoft-IIS/4.0", false, "4.0", ServerProduct::iis},
      {"Microsoft-IIS/3.0", false, "3.0", ServerProduct::iis},
      {"Microsoft-IIS/2.0", false, "2.0", ServerProduct::iis},
      {"Microsoft-IIS", false, "", ServerProduct::iis},
      {"lighttpd/1.4.69", false, "1.4.69", ServerProduct::lighttpd},
      {"Apache/2.4.62 (Debian)", false, "2.4.62", ServerProduct::apache},
      {"Apache", true, "0", ServerProduct::unknown},
      {"nginx/1.22.1", true, "0", ServerProduct::unknown},
      {"My lighttpd/1.4", true, "0", ServerProduct::unknown},
      {"", true, "0", ServerProduct::unknown},
  };
  for (const Case& c : cases) {
    ServerIdentity server = identify_server(c.value);
    EXPECT_EQ(server.unknown, c.unknown) << c.value;
    EXPECT_EQ(server.version, c.version) << c.value;
    EXPECT_EQ(server.product, c.product) << c.value;
  }
}

TEST(VerdictFor, UnknownServerOffersOnlyTheUnpacking) {
  // verdict_for tests only the unknown flag, so any value identify_server leaves unknown gives
  // this same verdict.
  ServerVerdict verdict = verdict_for(identify_server("nginx/1.22.1"));
  EXPECT_EQ(verdict.memo_lines,
            (std::vector<std::string>{
                "Setup has detected unknown web server running on this computer. If more than one web server is "
                "running on this computer, press \"Back\" button, and select corresponding port for another web "
                "server.",
                "Otherwise, unpack Tradewell to any directory and try to set up manually."}));
  EXPECT_TRUE(verdict.show_extract);
  EXPECT_EQ(verdict.next_caption, "Finish");
}

TEST(VerdictFor, SupportedServerIsNamedWithItsVersion) {
  struct Case {
    const char* value;
    const char* named;
  };
  // The expected texts use the table's display names, not the prefixes, and the Apache row shows
  // the text after the blank dropped.
  const Case cases[] = {
      {"Microsoft-IIS/4.0", "Microsoft Internet Information Server version 4.0"},
      {"lighttpd/1.4.69", "lighttpd version 1.4.69"},
      {"Apache/2.4.62 (Debian)", "Apache HTTP Server version 2.4.62"},
  };
  for (const Case& c : cases) {
    ServerVerdict verdict = verdict_for(identify_server(c.value));
    EXPECT_EQ(verdict.memo_lines,
              std::vector<std::string>{
                  std::string("Setup has determined that ") + c.named +
                  " is running on this computer. If this is correct, press \"Next\" button to continue. "
                  "Otherwise, press \"Back\" button, and select corresponding port for another web server or "
                  "\"Cancel\" for exit setup."});
    EXPECT_FALSE(verdict.show_extract);
    EXPECT_EQ(verdict.next_caption, "Next >>");
  }
}

TEST(CheckServerTexts, SummaryAndMessages) {
  // The arguments go in verbatim, and only the last of the four lines lacks CR LF.
  EXPECT_EQ(report_summary("www.example.com", "admin@example.com", "lighttpd/1.4.69"),
            "Host: www.example.com\r\nAdmin email: admin@example.com\r\nWeb server: lighttpd/1.4.69\r\n"
            "Tradewell version: 3.41");
  EXPECT_EQ(invalid_computer_name_message("www"), "www is a not valid name of this computer.");
  // The port text passes through untouched, leading zero included, and the break is LF then CR.
  EXPECT_EQ(no_server_message("0080"), "No web servers runned on port 0080\n\rTry another port");
}

}  // namespace
}  // namespace installer::probes
