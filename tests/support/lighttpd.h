// A real lighttpd for end-to-end tests: it serves the given programs as CGI
// under /cgi-bin/ on a free port of 127.0.0.1, from a directory of the test's
// own. It is up when the constructor returns (ok() tells) and is stopped by
// the destructor; if the test process dies, the kernel stops it too.
// `extra_config` is appended to its configuration as it stands (for
// instance a server.tag line).
#pragma once
#include <sys/types.h>

#include <map>
#include <string>

class Lighttpd {
 public:
  // programs: name under /cgi-bin/ -> path of the executable. extra_config:
  // further lines of the server's configuration (e.g. mimetype.assign).
  Lighttpd(const std::string& root, const std::map<std::string, std::string>& programs,
           const std::map<std::string, std::string>& cgi_env = {}, const std::string& extra_config = "");
  ~Lighttpd();
  Lighttpd(const Lighttpd&) = delete;
  Lighttpd& operator=(const Lighttpd&) = delete;

  bool ok() const { return pid_ > 0 && port_ > 0; }
  int port() const { return port_; }
  std::string error_log() const;

 private:
  std::string root_;
  pid_t pid_ = -1;
  int port_ = 0;
};

// A free TCP port on 127.0.0.1 at the time of asking.
int free_loopback_port();
// True once something accepts connections on 127.0.0.1:port (waits up to
// ~10 s); false at once if the given server process has ended meanwhile.
bool wait_for_port(int port, pid_t server = -1);
