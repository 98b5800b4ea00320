// One run of the CGI program, from its arguments to its exit status.
//
// Anything but REQUEST_METHOD=POST gets the self-test page. A POST with an
// empty body gets the congratulation text alone. Otherwise the body's first
// four lines are read (two uninterpreted lines, the database directory, the
// command name), the answer header and banners are written, and the command
// is dispatched through `table`. The directory is cut to 511 characters and
// the command name to 31, as the fields that held them in the original.
//
// The body is read whole before anything else happens (load_request). One
// longer than TRADEWELL_MAX_REQUEST_BYTES (limits.h) gets the header, the
// banners and "Request is longer than <n> bytes", logged in the error log as
// INTERNAL "failed. Request <command> is longer than <n> bytes."; its command
// is not run, so nothing is written or sent.
#pragma once
#include <span>

#include "shop/front/dispatch.h"

constexpr std::size_t kDirectoryMaxChars = 511;
constexpr std::size_t kCommandMaxChars = 31;

int run_shop(int argc, char** argv, std::span<const CommandEntry> table);

// The program's own path as it was started, for the self-test page.
const std::string& program_path();
