// One UDP datagram, sent once from a new socket to an IPv4 host (a dotted
// address or a name that resolves to one) and port. True when the system
// accepted it for sending; whether it arrived is not known.
#pragma once
#include <cstddef>
#include <string>

namespace installer::port {

bool send_datagram(const std::string& host, unsigned short port, const void* bytes, std::size_t size);

}  // namespace installer::port
