// A real lighttpd for end-to-end tests: it serves the given programs as CGI
// under /cgi-bin/ on a free port of 127.0.0.1, from a directory of the test's
// own (pages in htdocs/, the programs linked into cgi-bin/). It is up when
// the constructor returns (ok() tells) and is stopped by the destructor, or
// by its keeper when the test process dies (kept_server.h).
#pragma once
#include <map>
#include <memory>
#include <string>

#include "tests/support/kept_server.h"
#include "tests/support/loopback_port.h"

class Lighttpd {
 public:
  // programs: name under /cgi-bin/ -> path of the executable. cgi_env: the
  // programs' environment. extra_config: further lines of the server's
  // configuration as they stand (e.g. mimetype.assign).
  Lighttpd(const std::string& root, const std::map<std::string, std::string>& programs,
           const std::map<std::string, std::string>& cgi_env = {}, const std::string& extra_config = "");
  Lighttpd(const Lighttpd&) = delete;
  Lighttpd& operator=(const Lighttpd&) = delete;

  bool ok() const { return server_->up(); }
  int port() const { return port_; }
  std::string error_log() const;

 private:
  std::string root_;
  int port_ = 0;
  std::unique_ptr<KeptServer> server_;
};
