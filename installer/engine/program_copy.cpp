/*
 * Turns the trusted replacement copy into a three-way result, removes the program from a cgi-bin,
 * and names where the program lies before and after the copy.
 */
#include "installer/engine/program_copy.h"

#include <fcntl.h>
#include <unistd.h>

#include "installer/engine/install_paths.h"
#include "installer/port/file_replacement.h"
#include "installer/port/trusted_path.h"
#include "os/file.h"
#include "os/path.h"

namespace installer::engine {

CopyResult copy_file_checked(std::string_view source, std::string_view target) {
  // A missing source is told apart first; any failure of replace_with_copy, a refused path
  // included, is kCopyFailed.
  if (!os::file_exists(source)) return kSourceMissing;
  return installer::port::replace_with_copy(source, target, 0755) ? kCopied : kCopyFailed;
}

void remove_copied_program(std::string_view cgi_path) {
  std::optional<std::string> host_path = os::host_path(cgi_path);
  if (!host_path) return;
  installer::port::TrustedOpen cgi_bin = installer::port::open_trusted_directory(*host_path);
  // unlinkat works relative to the opened cgi-bin; its result is ignored, so a program already
  // gone goes unnoticed.
  if (cgi_bin) ::unlinkat(cgi_bin.fd.get(), std::string(kProgramName).c_str(), 0);
}

std::string unpacked_program(std::string_view install_dir) {
  return join_install_path(install_dir, "cgi/" + std::string(kProgramName));
}

std::string installed_program(std::string_view cgi_path) { return join_install_path(cgi_path, kProgramName); }

}  // namespace installer::engine
