/*
 * Bounds each entry point's text, reading at most 256 bytes of it.
 */
#include "installer/setup/text_argument.h"

#include <cstring>

namespace installer::setup {

bool is_text_argument(const char* text) {
  return text != nullptr && ::strnlen(text, kTextArgumentMaxChars + 1) <= kTextArgumentMaxChars;
}

}  // namespace installer::setup
