#include "os/standard_input.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "tests/support/child_run.h"

namespace {

// `size` bytes that differ from their neighbours, so that a chunk lost,
// doubled or moved shows; no "\r", so the bytes are held as they came.
std::string patterned(std::size_t size) {
  std::string bytes;
  for (std::size_t i = 0; i < size; ++i) bytes += static_cast<char>('a' + (i * 7 + i / 26) % 26);
  return bytes;
}

// What a run holds: "whole" or "cut", a line feed, and every byte the held
// standard input then gives. Written past the text-mode standard output, so
// that it comes back as held.
std::string held_by_a_run(const std::string& body, std::size_t max_bytes) {
  ProcessResult result = run_in_child(
      [max_bytes] {
        std::string report = os::hold_standard_input(max_bytes) ? "whole\n" : "cut\n";
        char chunk[1000];
        for (std::size_t n; (n = std::fread(chunk, 1, sizeof chunk, stdin)) > 0;) report.append(chunk, n);
        if (::write(STDOUT_FILENO, report.data(), report.size()) < 0) report.clear();
      },
      "", body);
  EXPECT_EQ(result.status, 0);
  return result.out;
}

TEST(HeldStandardInput, GivesTheBodyUpToTheLimit) {
  const std::string long_body = patterned(20000);
  std::string straddling = patterned(9000);  // a "\r\n" across each of the first reads' ends
  straddling.replace(4095, 2, "\r\n");
  straddling.replace(8191, 2, "\r\n");
  std::string straddling_held = straddling;
  straddling_held.erase(8191, 1);
  straddling_held.erase(4095, 1);
  struct Case {
    const char* name;
    std::string body;
    std::size_t max_bytes;
    std::string expected;
  };
  const Case cases[] = {
      {"empty", "", 100, "whole\n"},
      {"one byte", "x", 100, "whole\nx"},
      {"just under the first read", patterned(4095), 1048576, "whole\n" + patterned(4095)},
      {"exactly the first read", patterned(4096), 1048576, "whole\n" + patterned(4096)},
      {"just over the first read", patterned(4097), 1048576, "whole\n" + patterned(4097)},
      {"several reads", long_body, 1048576, "whole\n" + long_body},
      {"carriage returns dropped across reads", straddling, 1048576, "whole\n" + straddling_held},
      {"exactly the limit", long_body, 20000, "whole\n" + long_body},
      {"one byte over the limit", long_body, 19999, "cut\n" + long_body},
      {"limit under the first read", long_body, 100, "cut\n" + long_body.substr(0, 101)},
      {"limit one under the first read", patterned(4096), 4095, "cut\n" + patterned(4096)},
      {"limit between reads", long_body, 5000, "cut\n" + long_body.substr(0, 5001)},
  };
  for (const Case& c : cases) EXPECT_EQ(held_by_a_run(c.body, c.max_bytes), c.expected) << c.name;
}

}  // namespace
