// Clearing key material and clear text from memory in a way the compiler may
// not drop as a dead store: every byte becomes zero. The string form also
// empties the string.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace primitives {

void wipe(void* data, std::size_t size);
void wipe(std::span<std::uint8_t> bytes);
void wipe(std::string& text);

}  // namespace primitives
