// The shop program's copy into the cgi-bin.
//
// `copy_file_checked` copies `source` over `target`: 1 when the source does
// not exist, 2 when the copy failed (the target then keeps what it had), 0
// when the target now holds the source's bytes with mode 0755. The copy is
// written under a temporary name in the target's directory and renamed into
// place, so a copy of the program that the web server is running at that
// moment is replaced, not written into.
// `remove_copied_program` deletes the program from the cgi-bin; a failure goes
// unnoticed, nothing depends on it.
// `unpacked_program` and `installed_program` are where the program lies in
// the unpacked package and in the cgi-bin.
#pragma once
#include <string>
#include <string_view>

namespace installer::steps {

constexpr const char* kProgramName = "shop";

enum CopyResult { kCopied = 0, kSourceMissing = 1, kCopyFailed = 2 };

CopyResult copy_file_checked(std::string_view source, std::string_view target);
void remove_copied_program(std::string_view cgi_path);

std::string unpacked_program(std::string_view install_dir);
std::string installed_program(std::string_view cgi_path);

}  // namespace installer::steps
