// Text without what stands around it.
//
// `trimmed` is `text` without the characters of `around` at its start and
// at its end; characters of `around` inside the text stay. By default these
// are the white space of the C library's "C" locale (kWhiteSpace, as
// ascii.h's is_ascii_space); kBlanks are the blanks of a line, space and tab.
// `trimmed_end` drops them at the end only, for text whose start matters
// (a field read at its width, a reply whose first character is its code).
// The result is a view into `text`.
#pragma once
#include <string_view>

namespace base {

inline constexpr std::string_view kWhiteSpace = " \t\n\v\f\r";
inline constexpr std::string_view kBlanks = " \t";

std::string_view trimmed(std::string_view text, std::string_view around = kWhiteSpace);
std::string_view trimmed_end(std::string_view text, std::string_view around = kWhiteSpace);

}  // namespace base
