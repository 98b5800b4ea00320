// The installation report: one UDP datagram of exactly 256 bytes, the
// summary text, a zero byte and zero bytes up to 256 (a summary of 256
// characters or more is cut to 255).
//
// The endpoint is "host:port" (an IPv4 address or a name, a port from 1 to
// 65535), or a host alone for the collector's port 7359, and empty by default: `send_report` sends nothing unless an
// endpoint is configured, and nothing for one that does not parse. The datagram goes out once from a new socket; the
// outcome is not looked at and nothing is shown.
#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace installer::engine {

constexpr std::size_t kReportSize = 256;
constexpr unsigned short kReportPort = 7359;  // the report collector's port

struct ReportEndpoint {
  std::string host;
  unsigned short port = 0;
};

std::optional<ReportEndpoint> parse_report_endpoint(std::string_view text);
std::array<unsigned char, kReportSize> report_datagram(std::string_view summary);
void send_report(std::string_view endpoint, std::string_view summary);

}  // namespace installer::engine
