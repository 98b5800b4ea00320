// Writing a whole buffer through a descriptor.
//
// `write_all` writes every byte of `bytes` to `fd`, going on after a short
// write or a signal; false on the first failure (errno set), when part of
// the bytes may have been written.
#pragma once
#include <string_view>

namespace os {

bool write_all(int fd, std::string_view bytes);

}  // namespace os
