// gpg1 as the merchant's RFC 1991 reader, run as a program against the shop's
// output. `home` is its key ring directory (created, owner only, if missing).
// Runs in batch mode, quietly, with MD5 signatures allowed (the test keys are
// certified that way); `input` goes to its standard input.
#pragma once
#include <string>
#include <vector>

#include "tests/support/process.h"

ProcessResult run_gpg1(const std::string& home, const std::vector<std::string>& args, const std::string& input = "");
