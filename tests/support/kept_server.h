// A server that a test starts from a shell command line, up once something
// accepts connections on 127.0.0.1:port, and stopped however the test ends:
// the one way the tests run lighttpd, Apache httpd and the other servers
// they start.
//
// A keeper process holds the server. It stays root (a server that changed
// its user loses the parent-death signal itself), runs the command in a
// process group of its own (a graceful restart may signal the whole group)
// and adopts whatever the command leaves running (a daemon forks away from
// its starter: "lighttpd -f ..." or "apache2ctl start" work as well as a
// server in the foreground). When the object goes, or the test process
// dies, the keeper sends SIGTERM to what it holds and to their process
// groups (each server stops its own workers) and SIGKILL to whatever is
// left below it five seconds later.
#pragma once
#include <sys/types.h>

#include <string>

class KeptServer {
 public:
  KeptServer(const std::string& command, int port);
  ~KeptServer();
  KeptServer(const KeptServer&) = delete;
  KeptServer& operator=(const KeptServer&) = delete;

  bool up() const { return up_; }

 private:
  pid_t keeper_ = -1;
  bool up_ = false;
};
