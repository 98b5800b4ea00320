// The run's answer text, collected before it is printed. The dispatcher
// clears it before each command; `resp_print` writes what was added, and
// nothing at all when nothing was.
//
// Process-wide on purpose: like standard output, where it ends, the buffer
// belongs to the run, not to one command.
#pragma once
#include <string_view>

int resp_add(std::string_view text);
void resp_clear();
void resp_print();
