/*
 * Starts smtp-sink on a free loopback port with its mails dumped to a file in a scratch directory,
 * and splits that dump into single mails on demand.
 */
#include "tests/support/smtp_sink.h"

#include <unistd.h>

#include "tests/support/loopback_port.h"

namespace {

const char* smtp_sink_binary() {
  // Takes the first executable of two paths; otherwise uses the bare name, which the shell finds
  // through PATH.
  for (const char* path : {"/usr/sbin/smtp-sink", "/usr/bin/smtp-sink"})
    if (access(path, X_OK) == 0) return path;
  return "smtp-sink";
}

}  // namespace

SmtpSink::SmtpSink(const std::vector<std::string>& options) {
  port_ = free_loopback_port();
  std::vector<std::string> args = {smtp_sink_binary(), "-D", dump_dir_.file("dump")};
  // smtp-sink insists on a user to switch to when it runs as root.
  if (geteuid() == 0) args.insert(args.end(), {"-u", "root"});
  args.insert(args.end(), options.begin(), options.end());
  // The address and 16 follow all options, since smtp-sink takes its address and backlog last.
  args.insert(args.end(), {"127.0.0.1:" + std::to_string(port_), "16"});
  std::string command = "exec";
  for (const std::string& arg : args) command += " '" + arg + "'";
  server_ = std::make_unique<KeptServer>(command, port_);
  // A port of 0 marks a sink that did not come up, which is what ok() tests.
  if (!server_->up()) port_ = 0;
}

std::vector<std::string> SmtpSink::mails() const {
  const std::string dump = read_file(dump_dir_.file("dump"));
  const std::string start = "X-Client-Addr: ";
  std::vector<std::string> mails;
  // A mail runs from one "X-Client-Addr: " to just after the newline before the next one at a line
  // start; any text before the first is dropped.
  for (std::size_t at = dump.find(start); at != std::string::npos;) {
    std::size_t next = dump.find("\n" + start, at);
    mails.push_back(dump.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
    at = next == std::string::npos ? next : next + 1;
  }
  return mails;
}
