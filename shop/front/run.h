// One run of the CGI program, from its arguments to its exit status.
//
// Anything but REQUEST_METHOD=POST gets the self-test page. A POST with an
// empty body gets the congratulation text alone. Otherwise the body's first
// four lines are read (two uninterpreted lines, the database directory, the
// command name), the answer header and banners are written, and the command
// is dispatched through `table`. The directory is cut to 511 characters and
// the command name to 31, as the fields that held them in the original.
#pragma once
#include <span>

#include "shop/front/dispatch.h"

constexpr std::size_t kDirectoryMaxChars = 511;
constexpr std::size_t kCommandMaxChars = 31;

int run_shop(int argc, char** argv, std::span<const CommandEntry> table);

// The program's own path as it was started, for the self-test page.
const std::string& program_path();
