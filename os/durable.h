// Making what was written survive a power cut.
//
// `sync_file` flushes what the stream holds unwritten and waits until the
// file's data and size are on the disk. `sync_directory` does the same for a
// directory's entries (path in the program's notation, see path.h), so that
// a file created or renamed in it is found after a power cut.
// `sync_descriptor` waits for what was written through a descriptor (a
// file's bytes, a directory's entries). All return false on failure; what
// was written may then be lost in a power cut.
#pragma once
#include <cstdio>
#include <string_view>

namespace os {

bool sync_file(std::FILE* stream);
bool sync_descriptor(int fd);
bool sync_directory(std::string_view path);

}  // namespace os
