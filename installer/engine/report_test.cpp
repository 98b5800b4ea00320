/*
 * Tests the report against a real UDP collector on a loopback port the system picks: each datagram
 * is received whole and compared byte for byte, endpoints that do not parse must send nothing, and
 * parse_report_endpoint is checked case by case for its host and port.
 */
#include "installer/engine/report.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace installer::engine {
namespace {

// A report collector on a loopback port of its own, closed however the test ends.
class Collector {
 public:
  Collector() {
    fd_ = ::socket(AF_INET, SOCK_DGRAM, 0);
    // A zeroed address has port 0, so bind takes a free port and getsockname reads back which one.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
      return;
    port_ = ntohs(address.sin_port);
  }
  ~Collector() {
    if (fd_ >= 0) ::close(fd_);
  }
  unsigned short port() const { return port_; }

  // The next datagram whole, or nothing within a second.
  std::optional<std::string> receive() {
    pollfd ready{fd_, POLLIN, 0};
    // Waits up to 1000 ms; a timeout or an error gives nothing.
    if (::poll(&ready, 1, 1000) != 1) return std::nullopt;
    char buffer[2048];
    // MSG_TRUNC makes recv report the datagram's real length; the copy below is clamped to the
    // buffer.
    ssize_t size = ::recv(fd_, buffer, sizeof buffer, MSG_TRUNC);
    if (size < 0) return std::nullopt;
    return std::string(buffer, static_cast<std::size_t>(std::min<ssize_t>(size, sizeof buffer)));
  }

 private:
  int fd_ = -1;
  unsigned short port_ = 0;
};

TEST(SendReport, OneDatagramOfExactly256Bytes) {
  Collector collector;
  ASSERT_NE(collector.port(), 0);
  std::string endpoint = "127.0.0.1:" + std::to_string(collector.port());
  std::string summary = "Host: shop.example\r\nAdmin email: a@b.c\r\nWeb server: lighttpd/1.4\r\n";
  struct Case {
    const char* name;
    std::string summary;
    std::string expected;
  } cases[] = {
      {"short summary", summary, summary + std::string(256 - summary.size(), '\0')},
      {"255 characters", std::string(255, 's'), std::string(255, 's') + '\0'},
      {"256 characters cut", std::string(256, 'a'), std::string(255, 'a') + '\0'},
      {"a long summary cut", std::string(1000, 'b'), std::string(255, 'b') + '\0'},
      {"empty summary", "", std::string(256, '\0')},
  };
  for (const Case& c : cases) {
    send_report(endpoint, c.summary);
    std::optional<std::string> datagram = collector.receive();
    ASSERT_TRUE(datagram.has_value()) << c.name;
    EXPECT_EQ(datagram->size(), 256u) << c.name;
    EXPECT_EQ(*datagram, c.expected) << c.name;
  }
}

TEST(SendReport, NothingIsSentWithoutAnEndpoint) {
  Collector collector;
  ASSERT_NE(collector.port(), 0);
  std::string port = std::to_string(collector.port());
  for (const std::string& endpoint :
       std::vector<std::string>{"", "127.0.0.1:", ":" + port, "127.0.0.1:0", "127.0.0.1:x" + port, "127.0.0.1:99999",
                                "127.0.0.1:" + port + " "})
    send_report(endpoint, "Host: x");
  // One receive after all seven sends: any of them that went out would arrive here.
  EXPECT_FALSE(collector.receive().has_value());
  // A name is accepted as well as an address.
  send_report("localhost:" + port, "Host: y");
  EXPECT_TRUE(collector.receive().has_value());
}

TEST(ReportEndpoint, HostAndPortOrTheCollectorsPort) {
  struct Case {
    const char* text;
    bool valid;
    const char* host;
    unsigned short port;
  } cases[] = {{"127.0.0.1:7000", true, "127.0.0.1", 7000},
               {"reports.example:1", true, "reports.example", 1},
               {"127.0.0.2", true, "127.0.0.2", 7359},
               {"h:65535", true, "h", 65535},
               {"h:65536", false, "", 0},
               {"h:-1", false, "", 0},
               {"", false, "", 0},
               {":7359", false, "", 0},
               {"h:0", false, "", 0},
               {"h:70000", false, "", 0},
               {"h:99999", false, "", 0},
               {"h:00080", true, "h", 80},
               {"h:", false, "", 0},
               {"h:+80", false, "", 0}};
  for (const Case& c : cases) {
    std::optional<ReportEndpoint> endpoint = parse_report_endpoint(c.text);
    ASSERT_EQ(endpoint.has_value(), c.valid) << c.text;
    if (!c.valid) continue;
    EXPECT_EQ(endpoint->host, c.host) << c.text;
    EXPECT_EQ(endpoint->port, c.port) << c.text;
  }
}

}  // namespace
}  // namespace installer::engine
