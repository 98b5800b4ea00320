/*
 * Zeroes memory through a volatile pointer, so the stores are kept even when nothing reads the
 * bytes afterwards.
 */
#include "primitives/wipe.h"

namespace primitives {

void wipe(void* data, std::size_t size) {
  volatile unsigned char* bytes = static_cast<volatile unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) bytes[i] = 0;
}

void wipe(std::span<std::uint8_t> bytes) { wipe(bytes.data(), bytes.size()); }

void wipe(std::string& text) {
  wipe(text.data(), text.size());
  text.clear();
}

}  // namespace primitives
