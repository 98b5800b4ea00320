// A text typed by the user without its leading and trailing blanks (the C
// locale's white space).
#pragma once
#include <string>
#include <string_view>

#include "base/ascii.h"

namespace installer::engine {

inline std::string trimmed(std::string_view text) {
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && is_ascii_space(text[begin])) ++begin;
    while (end > begin && is_ascii_space(text[end - 1])) --end;
    return std::string(text.substr(begin, end - begin));
}

}  // namespace installer::engine
