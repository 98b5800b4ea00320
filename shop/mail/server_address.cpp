/*
 * Splits a server text into host and port, handling bracketed IPv6 and bare IPv6 with several
 * colons.
 */
#include "shop/mail/server_address.h"

#include "base/port_number.h"

namespace shop {

namespace {

// An empty host fails whatever the port, and port text that base::parse_port rejects fails the
// whole address.
std::optional<ServerAddress> make_address(std::string_view host, std::optional<std::string_view> port_text,
                                          unsigned short default_port) {
  if (host.empty()) return std::nullopt;
  if (!port_text) return ServerAddress{std::string(host), default_port};
  std::optional<unsigned short> port = base::parse_port(*port_text);
  if (!port) return std::nullopt;
  return ServerAddress{std::string(host), *port};
}

}  // namespace

std::optional<ServerAddress> parse_server_address(std::string_view text, unsigned short default_port) {
  if (text.starts_with('[')) {
    std::size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(close + 1);
    // Only nothing, or a colon and a port, may follow the closing bracket, so "[::1]25" fails.
    if (!rest.empty() && !rest.starts_with(':')) return std::nullopt;
    return make_address(text.substr(1, close - 1), rest.empty() ? std::nullopt : std::optional(rest.substr(1)),
                        default_port);
  }
  std::size_t colon = text.find(':');
  // With no colon or a second one, the whole text is the host: "2001:db8::25" keeps the default
  // port.
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos)
    return make_address(text, std::nullopt, default_port);
  return make_address(text.substr(0, colon), text.substr(colon + 1), default_port);
}

}  // namespace shop
