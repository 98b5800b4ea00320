// A web server that a test runs in the foreground from a shell command line,
// up once it answers on its port, and stopped however the test ends.
//
// The server runs in a process group of its own (a graceful restart may
// signal the whole group). A keeper process that stays root holds it and
// stops the group when the test goes (a server that changed its user loses
// the parent-death signal itself) or when the destructor asks.
#pragma once
#include <sys/types.h>

#include <string>

class ForegroundServer {
 public:
  ForegroundServer(const std::string& script, int port);
  ~ForegroundServer();
  ForegroundServer(const ForegroundServer&) = delete;
  ForegroundServer& operator=(const ForegroundServer&) = delete;
  bool up() const { return up_; }

 private:
  pid_t keeper_ = -1;
  bool up_ = false;
};
