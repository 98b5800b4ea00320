// Base64 with the standard alphabet and "=" padding (RFC 4648, section 4).
//
// `base64_encode` writes the whole input as one text without line breaks;
// callers that need lines of a fixed width encode the input in chunks of a
// multiple of three bytes.
//
// `base64_decode` takes the characters of the alphabet in order and skips
// every other character ("=", blanks, line breaks, anything else), so a text
// may be broken into lines. Each four characters give three bytes; a final
// two or three give one or two bytes; a final single character carries less
// than a byte and is dropped. It never fails.
#pragma once
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace primitives {

std::string base64_encode(std::span<const std::uint8_t> bytes);
std::string base64_encode(std::string_view bytes);
std::string base64_decode(std::string_view text);

}  // namespace primitives
