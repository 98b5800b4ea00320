/*
 * Parses the report endpoint, builds the fixed-size datagram, and sends it; send_report chains the
 * two and stops when parsing fails.
 */
#include "installer/engine/report.h"

#include <algorithm>

#include "base/port_number.h"
#include "installer/port/datagram.h"

namespace installer::engine {

std::optional<ReportEndpoint> parse_report_endpoint(std::string_view text) {
  std::string_view::size_type colon = text.rfind(':');
  if (colon == std::string_view::npos)
    return text.empty() ? std::nullopt : std::optional(ReportEndpoint{std::string(text), kReportPort});
  // A leading colon, as in ":7359", leaves no host.
  if (colon == 0) return std::nullopt;
  const std::optional<unsigned short> port = base::parse_port(text.substr(colon + 1));
  if (!port) return std::nullopt;
  return ReportEndpoint{std::string(text.substr(0, colon)), *port};
}

std::array<unsigned char, kReportSize> report_datagram(std::string_view summary) {
  std::array<unsigned char, kReportSize> datagram{};
  // At most 255 bytes are copied, so the last byte keeps the array's zero; a 300-character summary
  // keeps its first 255.
  std::copy_n(summary.begin(), std::min(summary.size(), kReportSize - 1), datagram.begin());
  return datagram;
}

void send_report(std::string_view endpoint, std::string_view summary) {
  std::optional<ReportEndpoint> where = parse_report_endpoint(endpoint);
  if (!where) return;
  std::array<unsigned char, kReportSize> datagram = report_datagram(summary);
  installer::port::send_datagram(where->host, where->port, datagram.data(), datagram.size());
}

}  // namespace installer::engine
