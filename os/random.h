// The operating system's source of random bytes.
//
// `system_random` fills `out` with `size` bytes from the kernel's generator
// (getrandom); true when all of them came. It waits only while the kernel's
// generator is not yet seeded at boot.
#pragma once
#include <cstddef>

namespace os {

bool system_random(void* out, std::size_t size);

}  // namespace os
