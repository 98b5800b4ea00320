/*
 * Carries one CGI run. A non-POST request gets the HTML self-test page. A POST has its body held
 * in memory and its four head lines read from standard input. Its command is then dispatched over
 * the rest of the body, or refused when the body is over the limit. Because the reply writes to
 * standard output at once, the header and banners come before whatever the command or a refusal
 * writes.
 */
#include "shop/front/run.h"

#include <cstdio>
#include <optional>
#include <string>

#include "base/fatal.h"
#include "os/anchored_directory.h"
#include "os/file.h"
#include "os/process.h"
#include "os/standard_input.h"
#include "shop/common/limits.h"
#include "shop/common/line_readers.h"
#include "shop/common/log.h"
#include "shop/front/banners.h"
#include "shop/front/database_root.h"
#include "shop/front/selftest.h"

namespace shop {

namespace {

// A body over the limit is answered, and nothing of it is carried out.
void refuse_long_request(Reply& reply, const std::string& command, std::size_t max_bytes) {
  // With a limit of 65536 the answer reads "Request is longer than 65536 bytes", and nothing past
  // the head is read.
  reply.print("Request is longer than %zu bytes\n", max_bytes);
  log_error("INTERNAL", "failed. Request %s is longer than %zu bytes.", command.c_str(), max_bytes);
}

// What comes before a command's arguments: two uninterpreted lines, the
// database directory and the command name.
struct RequestHead {
  std::string database_dir = "./";
  std::string command;
};

bool read_line_of_head(std::string& field, std::size_t max_chars) {
  return read_whole_line(stdin, field, max_chars) >= 0;
}

// Nothing when the body is empty.
std::optional<RequestHead> read_request_head() {
  std::string line;
  if (!read_line_of_head(line, kLineMaxChars)) return std::nullopt;
  RequestHead head;
  // The second uninterpreted line is read and discarded into the same scratch field.
  read_line_of_head(line, kLineMaxChars);
  if (read_line_of_head(line, kLineMaxChars)) head.database_dir = line;
  // A missing directory line keeps "./". An empty line, or one without a final separator, gets "\"
  // added, so "db" becomes "db\" and "" becomes "\".
  if (head.database_dir.empty() || (head.database_dir.back() != '/' && head.database_dir.back() != '\\'))
    head.database_dir += '\\';
  read_line_of_head(head.command, kCommandMaxChars);
  return head;
}

}  // namespace

int run_shop(int argc, char** argv, std::span<const CommandEntry> table) {
  install_out_of_memory_handler();
  os::use_text_mode_standard_streams();
  // Cut to 511 characters before it reaches the self-test page.
  const std::string started_as = argc > 0 && argv[0] ? std::string(argv[0]).substr(0, 511) : std::string();

  StreamReply reply(stdout);
  if (os::env_var("REQUEST_METHOD") != "POST") {
    reply.print("Content-type: text/html%c%c", 10, 10);
    selftest_page(reply, started_as);
    return 0;
  }

  const std::size_t max_request_bytes = request_limits().request_bytes;
  const bool whole_request = os::hold_standard_input(max_request_bytes);
  // Read even when the body was too long, so that the refusal can name the command.
  const std::optional<RequestHead> read_head = read_request_head();
  if (!read_head) {
    reply.write("\nCongratulations! Script is successfuly runned by browser\n");
    return 0;
  }
  const RequestHead& head = *read_head;

  const bool allowed = anchor_database_dir(head.database_dir, database_root());
  if (allowed) set_log_names(head.database_dir);
  reply.write("Content-type: text/plain\n\n");
  reply.print("%s\n", kProtocolBanner);
  reply.print("%s\n", kVersionBanner);
  if (!allowed) refuse_unwritable_directory(head.database_dir);
  if (whole_request) {
    Request request(head.database_dir, stdin);
    dispatch(table, head.command, request, reply);
  } else {
    refuse_long_request(reply, head.command, max_request_bytes);
  }
  clear_log_names();
  os::release_anchor();
  return 0;
}

}  // namespace shop
