// Removal of claimed files when a signal ends the run.
//
// A web server ends a CGI run it gives up on with a signal: SIGTERM when the
// client goes away or a time limit passes, SIGHUP or SIGINT when it shuts
// down, SIGXCPU under a CPU limit, SIGXFSZ under a file size limit, SIGPIPE
// when the run writes to an answer pipe that nobody reads any more. Such an
// end runs no exit handler, so files that hold secrets would stay behind.
//
// `remove_on_signal` records a file that the run holds a claim on
// (file_claim.h), reached as this layer reaches paths (anchored_directory.h);
// it fails when the name is longer than kSignalCleanupName - 1 host bytes
// or kSignalCleanupFiles files are recorded already. The first
// call installs the handler for the signals above, except those the process
// was told to ignore. `keep_on_signal` forgets the file again.
//
// The handler, for each recorded file whose name still leads to the claimed
// file: removes the name, then overwrites the contents with zeros through
// the claim. Then it ends the process by the same signal with its default
// action, so the parent sees what ended the run. It prepares nothing and
// calls only async-signal-safe functions.
#pragma once
#include <cstddef>
#include <string_view>

#include "os/file_claim.h"

namespace os {

constexpr std::size_t kSignalCleanupFiles = 16;
constexpr std::size_t kSignalCleanupName = 4096;

// Returns the record's number for `keep_on_signal`, or -1.
int remove_on_signal(std::string_view path, FileClaim claim);
void keep_on_signal(int record);

}  // namespace os
