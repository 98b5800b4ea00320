// The shop program's copy into the cgi-bin.
//
// `copy_file_checked` copies `source` over `target`: 1 when the source does
// not exist, 2 when the copy failed (the target then keeps what it had), 0
// when the target now holds the source's bytes with mode 0755, owned by the
// installer's account. Both the source and the cgi-bin are reached by a walk
// that refuses every component another account than root could change and
// follows a link only when root owns it (installer/port/trusted_path.h); the
// source itself must be a regular file, not a link. The copy is written
// through the cgi-bin's descriptor under a temporary name and renamed into
// place, so a copy of the program that the web server is running at that
// moment is replaced, not written into, and a link at the program's name is
// replaced, not followed. A refused path counts as a failed copy (2).
// `remove_copied_program` deletes the program from the cgi-bin, reached by
// the same walk (nothing is removed where it is refused); a failure goes
// unnoticed, nothing depends on it.
// `unpacked_program` and `installed_program` are where the program lies in
// the unpacked package and in the cgi-bin.
#pragma once
#include <string>
#include <string_view>

#include "installer/webserver/web_server.h"

namespace installer::engine {

enum CopyResult { kCopied = 0, kSourceMissing = 1, kCopyFailed = 2 };

CopyResult copy_file_checked(std::string_view source, std::string_view target);
void remove_copied_program(std::string_view cgi_path);

std::string unpacked_program(std::string_view install_dir);
std::string installed_program(std::string_view cgi_path);

}  // namespace installer::engine
