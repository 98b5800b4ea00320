// The mail server as a request names it.
//
// `parse_server_address` reads "host", "host:port", "[address]" or
// "[address]:port"; a text with more than one colon and no brackets is an IPv6
// address without a port. Without a port the given default applies. The host
// may be a name, an IPv4 or an IPv6 address (resolved later). Nothing comes
// back for an empty host, an unclosed bracket, or a port that is not a port
// number (base/port_number.h: one to five digits, 1 to 65535).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace shop {

struct ServerAddress {
  std::string host;
  unsigned short port = 0;
};

std::optional<ServerAddress> parse_server_address(std::string_view text, unsigned short default_port);

}  // namespace shop
