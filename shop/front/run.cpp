#include "shop/front/run.h"

#include <cstdio>
#include <string>

#include "base/fatal.h"
#include "shop/common/limits.h"
#include "shop/common/log.h"
#include "shop/front/banners.h"
#include "shop/front/database_root.h"
#include "shop/front/readers.h"
#include "shop/front/selftest.h"
#include "os/anchored_directory.h"
#include "os/file.h"
#include "os/process.h"

namespace {

// A body over the limit is answered, and nothing of it is carried out.
void refuse_long_request(const std::string& command, std::size_t max_bytes) {
  std::printf("Request is longer than %zu bytes\n", max_bytes);
  log_error("INTERNAL", "failed. Request %s is longer than %zu bytes.", command.c_str(), max_bytes);
}

}  // namespace

int run_shop(int argc, char** argv, std::span<const CommandEntry> table) {
  install_out_of_memory_handler();
  os::use_text_mode_standard_streams();
  const std::string started_as = argc > 0 && argv[0] ? std::string(argv[0]).substr(0, 511) : std::string();

  if (os::env_var("REQUEST_METHOD") != "POST") {
    std::printf("Content-type: text/html%c%c", 10, 10);
    selftest_page(started_as);
    return 0;
  }

  const std::size_t max_request_bytes = request_limits().request_bytes;
  const bool whole_request = load_request(max_request_bytes);
  std::string line;
  if (!next_arg(line, kLineMaxChars)) {
    std::printf("\nCongratulations! Script is successfuly runned by browser\n");
    return 0;
  }
  std::string database_dir = "./";
  std::string command;
  next_arg(line, kLineMaxChars);
  if (next_arg(line, kLineMaxChars)) database_dir = line;
  if (database_dir.empty() || (database_dir.back() != '/' && database_dir.back() != '\\'))
    database_dir += '\\';
  next_arg(command, kCommandMaxChars);

  const bool allowed = anchor_database_dir(database_dir, database_root());
  if (allowed) set_log_names(database_dir);
  std::printf("Content-type: text/plain\n\n");
  std::printf("%s\n", kProtocolBanner);
  std::printf("%s\n", kVersionBanner);
  if (!allowed) refuse_unwritable_directory(database_dir);
  if (whole_request) {
    dispatch(table, database_dir, command);
  } else {
    refuse_long_request(command, max_request_bytes);
  }
  clear_log_names();
  os::release_anchor();
  return 0;
}
