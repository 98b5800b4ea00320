// Postfix's smtp-sink as the mail server of a test: it listens on a free port
// of 127.0.0.1 from construction until the destructor, which stops it (as a
// KeptServer, so that it ends with the test process too). Each mail it takes is
// appended to a dump file; `mails` splits that file into one text per mail
// (smtp-sink's own X-... and Received lines first, then the mail as
// received, without dot-stuffing). `options` are further smtp-sink switches,
// for instance {"-f", "RCPT"} to reject RCPT TO.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/support/kept_server.h"
#include "tests/support/scratch_dir.h"

class SmtpSink {
 public:
  explicit SmtpSink(const std::vector<std::string>& options = {});
  SmtpSink(const SmtpSink&) = delete;
  SmtpSink& operator=(const SmtpSink&) = delete;

  bool ok() const { return port_ > 0; }
  int port() const { return port_; }
  // "127.0.0.1:<port>", as a request names the server.
  std::string server() const { return "127.0.0.1:" + std::to_string(port_); }
  std::vector<std::string> mails() const;

 private:
  ScratchDir dump_dir_;
  int port_ = 0;
  std::unique_ptr<KeptServer> server_;
};
