// Clearing key material and clear text from memory in a way the compiler may
// not drop as a dead store.
#pragma once
#include <cstddef>
#include <string>

namespace pgp {

void wipe(void* data, std::size_t size);
void wipe(std::string& text);

}  // namespace pgp
