/*
 * Rewrites a sample shop's configuration line by line: the input is opened through a checked
 * directory walk, next_line reads each line, the two keys are replaced, and every line is written
 * with CR LF into a FileReplacement that commit puts in place. The result tells whether any key
 * line was seen.
 */
#include "installer/engine/config_rewrite.h"

#include <fcntl.h>

#include <cstdio>
#include <memory>
#include <optional>

#include "installer/engine/install_paths.h"
#include "installer/engine/program_copy.h"
#include "installer/port/file_replacement.h"
#include "installer/port/trusted_path.h"
#include "os/path.h"

namespace installer::engine {
namespace {

struct FileClose {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

// The next line without its LF (or CR LF); nothing at the end of the file.
std::optional<std::string> next_line(std::FILE* input) {
  std::string line;
  int c = std::getc(input);
  // An end of file at the first character means no line; a last line without LF is still answered.
  if (c == EOF) return std::nullopt;
  for (; c != EOF && c != '\n'; c = std::getc(input)) line += static_cast<char>(c);
  // Only one CR just before the LF is dropped.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return line;
}

}  // namespace

RewriteResult rewrite_config_file(std::string_view config_path, std::string_view cgi_script_url,
                                  std::string_view database_dir) {
  std::optional<std::string> host_path = os::host_path(config_path);
  if (!host_path) return kConfigNotUpdated;
  installer::port::TrustedOpen opened =
      installer::port::open_in_trusted_directory(*host_path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  std::unique_ptr<std::FILE, FileClose> input(opened ? ::fdopen(opened.fd.get(), "rb") : nullptr);
  if (!input) return kConfigNotUpdated;
  // Released only once fdopen has taken the descriptor, so fclose closes it and it is not closed
  // twice; on failure, opened still owns it.
  opened.fd.release();
  std::optional<installer::port::FileReplacement> output = installer::port::FileReplacement::begin(config_path);
  if (!output) return kConfigNotUpdated;

  int replaced = 0;
  while (std::optional<std::string> line = next_line(input.get())) {
    // A prefix match at the first character, case as written, so CGISCRIPTS = 2 is replaced too.
    if (line->starts_with("CGISCRIPT")) {
      *line = "CGISCRIPT = " + std::string(cgi_script_url) + std::string(kProgramName);
      ++replaced;
    } else if (line->starts_with("DATABASE")) {
      *line = "DATABASE = " + std::string(database_dir);
      ++replaced;
    }
    *line += "\r\n";
    std::fwrite(line->data(), 1, line->size(), output->stream());
  }
  // On a read error commit is never reached, so the new text does not replace the old file.
  if (std::ferror(input.get()) || !output->commit()) return kConfigNotUpdated;
  return replaced > 0 ? kConfigRewritten : kConfigWithoutKeys;
}

RewriteResult rewrite_config(std::string_view install_dir, std::string_view sample_shop,
                             std::string_view cgi_script_url) {
  return rewrite_config_file(sample_config_path(install_dir, sample_shop), cgi_script_url,
                             sample_database_dir(install_dir, sample_shop));
}

std::string sample_config_path(std::string_view install_dir, std::string_view sample_shop) {
  return join_install_path(install_dir, std::string(sample_shop) + "/config/shop.conf");
}

std::string sample_database_dir(std::string_view install_dir, std::string_view sample_shop) {
  return join_install_path(install_dir, std::string(sample_shop) + "/db");
}

}  // namespace installer::engine
