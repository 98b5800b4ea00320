#include "installer/engine/report.h"

#include <algorithm>

#include "installer/port/datagram.h"
#include "base/ascii.h"

namespace installer::engine {

std::optional<ReportEndpoint> parse_report_endpoint(std::string_view text) {
    std::string_view::size_type colon = text.rfind(':');
    if (colon == std::string_view::npos)
        return text.empty() ? std::nullopt : std::optional(ReportEndpoint{std::string(text), kReportPort});
    if (colon == 0) return std::nullopt;
    std::string_view digits = text.substr(colon + 1);
    if (digits.empty() || digits.size() > 5 || !std::all_of(digits.begin(), digits.end(), is_ascii_digit))
        return std::nullopt;
    unsigned long port = 0;
    for (char digit : digits) port = port * 10 + static_cast<unsigned long>(digit - '0');
    if (port == 0 || port > 65535) return std::nullopt;
    return ReportEndpoint{std::string(text.substr(0, colon)), static_cast<unsigned short>(port)};
}

std::array<unsigned char, kReportSize> report_datagram(std::string_view summary) {
    std::array<unsigned char, kReportSize> datagram{};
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
