// A datagram socket on a free loopback port that receives installation
// reports: `receive` the next one (waiting up to two seconds), `received`
// those that arrived by now (without waiting).
#pragma once
#include <string>
#include <vector>

class ReportListener {
 public:
  ReportListener();
  ~ReportListener();
  ReportListener(const ReportListener&) = delete;
  ReportListener& operator=(const ReportListener&) = delete;
  int port() const { return port_; }
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
  // The next datagram, or "" when none came.
  std::string receive() const;
  std::vector<std::string> received() const;

 private:
  int fd_ = -1;
  int port_ = 0;
};
