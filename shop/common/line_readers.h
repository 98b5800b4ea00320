// Readers of text lines from a stream: request arguments, templates, pairs.
//
// A line "<THAT'S EOF>" (the end mark) ends a list of argument lines.
//
// `read_line` reads at most `max_chars` characters (a line feed counts among
// them), so a longer line comes in pieces; trailing "\r" and "\n" are removed
// and the text stops at a NUL byte. A line that starts with a NUL byte is the
// fatal check "LEN < 0". Returns -1 at end of input, 0 for an empty line or the
// end mark (which stays in `line`), else the length. A line of exactly
// `max_chars` characters takes its line feed with it, so it never leaves an
// empty piece behind.
//
// `read_whole_line` is `read_line` that cuts instead of splitting: the rest of
// an over-long line is read and dropped.
//
// `read_long_line` reads a line of any length; it returns "" for an empty line
// or at end of input, nothing for the end mark, else the line without trailing
// blanks, tabs, "\r" and "\n".
//
// `read_pairs` fills a list from "name=value" lines until end of input, an
// empty line, the end mark or a line without "="; a repeated name keeps its
// first place and takes the last value. Names and values are cut to 255
// characters. It stops reading once the list holds more than `max_pairs`
// pairs, so a caller that finds more than its bound refuses without having
// read the rest. `pair_lines` is the list as one "name=value" line per pair,
// each name and value up to a NUL byte it may hold.
#pragma once
#include <cstdio>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "shop/common/name_value_list.h"

namespace shop {

constexpr std::string_view kEndMark = "<THAT'S EOF>";
constexpr std::size_t kLineMaxChars = 1023;

int read_line(std::FILE* stream, std::string& line, std::size_t max_chars = kLineMaxChars);
int read_whole_line(std::FILE* stream, std::string& line, std::size_t max_chars = kLineMaxChars);
std::optional<std::string> read_long_line(std::FILE* stream);
void read_pairs(std::FILE* stream, NameValueList& list,
                std::size_t max_pairs = std::numeric_limits<std::size_t>::max());
std::string pair_lines(const NameValueList& list);

}  // namespace shop
