// The mail header lines that `shop` makes itself for every mail (Date,
// Message-ID, MIME-Version): they differ from run to run, so tests check
// their form here and compare the rest of a header block as bytes.
//
// `without_generated_headers` finds the three lines, one each and in that
// order, right after the Subject line of `text` (lines end in "\n" or
// "\r\n"), records a test failure for any that is missing or malformed, and
// answers the text without them.
#pragma once
#include <string>

std::string without_generated_headers(const std::string& text);
