/*
 * Removes the three run-dependent header lines after the Subject with one regular-expression
 * search, and records a test failure when they are absent or malformed.
 */
#include "tests/support/generated_headers.h"

#include <gtest/gtest.h>

#include <regex>

std::string without_generated_headers(const std::string& text) {
  static const std::regex kGenerated(
      "(\\nSubject: [^\\n]*\\n)"
      "Date: (Sun|Mon|Tue|Wed|Thu|Fri|Sat), [0-3][0-9] "
      "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) [0-9]{4} [0-2][0-9]:[0-5][0-9]:[0-6][0-9] \\+0000\\r?\\n"
      "Message-ID: <[0-9]{14}\\.[0-9a-f]{16}@[a-z0-9.-]+>\\r?\\n"
      "MIME-Version: 1\\.0\\r?\\n");
  std::smatch found;
  // The leading newline lets a Subject on the very first line match too; substr(1) drops it again
  // from the result.
  const std::string framed = "\n" + text;
  if (!std::regex_search(framed, found, kGenerated)) {
    ADD_FAILURE() << "no Date, Message-ID and MIME-Version lines after the Subject in:\n" << text;
    return text;
  }
  return (found.prefix().str() + found[1].str() + found.suffix().str()).substr(1);
}
