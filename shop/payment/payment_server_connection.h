// One HTTP exchange with the payment server over a fresh TCP connection.
//
// `connect_to_payment_server` connects to `host` (a name or a numeric
// address) on `port` (a decimal number from 0 to 65535; any other text
// connects nowhere) and returns the connected socket, or -342 (the name does
// not resolve), -341 (no connection), -344 (a socket option failed) or -361
// (no connection within `timeout_seconds`). Its debug log lines show the port
// as configured.
//
// `exchange_with_payment_server` sends `message` and reads the HTTP response
// until the server closes. Connecting and reading together take at most
// `timeout_seconds`; when time runs out it sets the timed-out flag of
// `state`. It returns 0 with the response body (its lines joined without
// their line ends), or: -334 no host or port, -335 no message, a code of
// `connect_to_payment_server`, -332 a status line that is not HTTP, -333 a
// status other than 2xx (with the status from its code on in `response`),
// -360 a header X-Go-Away-Message, -361 time ran out.
//
// Both write to the debug log of `state` (mck_state.h), in the log's
// established wording.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "shop/payment/mck_state.h"

namespace shop {

int connect_to_payment_server(const MckThreadState& state, const std::string& host, const std::string& port,
                              int timeout_seconds);
int exchange_with_payment_server(MckThreadState& state, const std::optional<std::string>& host,
                                 const std::optional<std::string>& port, std::string_view message, long timeout_seconds,
                                 std::string& response);

}  // namespace shop
