#include "tests/support/smtp_sink.h"

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/support/lighttpd.h"

namespace {

const char* smtp_sink_binary() {
  for (const char* path : {"/usr/sbin/smtp-sink", "/usr/bin/smtp-sink"})
    if (access(path, X_OK) == 0) return path;
  return "smtp-sink";
}

}  // namespace

SmtpSink::SmtpSink(const std::vector<std::string>& options) {
  port_ = free_loopback_port();
  std::vector<std::string> args = {"smtp-sink", "-D", dump_dir_.file("dump")};
  // smtp-sink insists on a user to switch to when it runs as root.
  if (geteuid() == 0) args.insert(args.end(), {"-u", "root"});
  args.insert(args.end(), options.begin(), options.end());
  args.insert(args.end(), {"127.0.0.1:" + std::to_string(port_), "16"});
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    execv(smtp_sink_binary(), argv.data());
    _exit(127);
  }
  if (!wait_for_port(port_, pid_)) port_ = 0;
}

SmtpSink::~SmtpSink() {
  if (pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
}

std::vector<std::string> SmtpSink::mails() const {
  const std::string dump = read_file(dump_dir_.file("dump"));
  const std::string start = "X-Client-Addr: ";
  std::vector<std::string> mails;
  for (std::size_t at = dump.find(start); at != std::string::npos;) {
    std::size_t next = dump.find("\n" + start, at);
    mails.push_back(dump.substr(at, next == std::string::npos ? std::string::npos : next + 1 - at));
    at = next == std::string::npos ? next : next + 1;
  }
  return mails;
}
