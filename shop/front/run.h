// One run of the CGI program, from its arguments to its exit status.
//
// Anything but REQUEST_METHOD=POST gets the self-test page. A POST with an
// empty body gets the congratulation text alone. Otherwise the body's first
// four lines are read (two uninterpreted lines, the database directory, the
// command name), the answer header and banners are written, and the command
// is dispatched through `table`, unless the directory lies outside the
// configured database root (database_root.h): then no command runs, the
// answer is "Could not write to directory '<dir>'. Might be it is not exists.
// Please check permissions." and the status -1, as for a directory that
// cannot be written. The command name is cut to 31 characters, as
// the field that held it in the original. The directory line is never cut
// short of the reader's kLineMaxChars: a directory too long for the names
// joined to it makes every file in it refused (os/path.h), never a
// cut name that lands on another file.
//
// The body is read whole before anything else happens, and held in memory
// (os/standard_input.h), so that no command starts on a body that turns out
// too long. One
// longer than TRADEWELL_MAX_REQUEST_BYTES (limits.h) gets the header, the
// banners and "Request is longer than <n> bytes", logged in the error log as
// INTERNAL "failed. Request <command> is longer than <n> bytes."; its command
// is not run, so nothing is written or sent.
//
// The command reads its arguments from a Request over the rest of the held
// body and answers into a StreamReply on standard output.
#pragma once
#include <span>

#include "shop/front/dispatch.h"

namespace shop {

constexpr std::size_t kCommandMaxChars = 31;

int run_shop(int argc, char** argv, std::span<const CommandEntry> table);

}  // namespace shop
