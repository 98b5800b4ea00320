// Runs a piece of the program in a forked child, as a run of its own: the
// child works in `cwd` (where "error.log" lands; a fresh directory when none
// is given), its standard output is a text-mode stream as in a real run, and
// whatever it writes there and on standard error is collected with its exit
// status. For code that ends the
// process (fatal errors, checks): the test sees exactly what a run shows.
#pragma once
#include <functional>
#include <string>

#include "tests/support/process.h"

ProcessResult run_in_child(const std::function<void()>& body, const std::string& cwd = "",
                           const std::string& input = "");
