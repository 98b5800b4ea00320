// A web server of the test's own that gives one fixed answer, for what a real
// server will not do on cue: answer with a long page whose head alone holds
// the Server field, send bytes that are not HTTP, or accept and say nothing.
//
// It listens on a free port of 127.0.0.1 from construction until the
// destructor, which stops and joins its thread, and serves one connection at
// a time: it reads the request up to its empty line (or up to 64 KiB, or the
// client's close), writes `answer` and closes. With `silent` it reads the
// request and then holds the connection open, saying nothing, until it stops.
// `requests` is every request read so far, in order.
#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

class CannedHttpServer {
 public:
  explicit CannedHttpServer(std::string answer, bool silent = false);
  ~CannedHttpServer();
  CannedHttpServer(const CannedHttpServer&) = delete;
  CannedHttpServer& operator=(const CannedHttpServer&) = delete;

  int port() const { return port_; }
  std::vector<std::string> requests() const;

 private:
  void serve();
  std::string read_request(int connection);

  std::string answer_;
  bool silent_;
  int listener_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> requests_;
  std::thread thread_;
};
