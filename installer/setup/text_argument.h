// The entry points' texts: zero-terminated and at most 255 characters long.
#pragma once

namespace installer::setup {

constexpr unsigned kTextArgumentMaxChars = 255;

// True when `text` is not null and ends within kTextArgumentMaxChars characters.
bool is_text_argument(const char* text);

}  // namespace installer::setup
