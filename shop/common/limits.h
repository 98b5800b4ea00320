// Bounds on the work that one request may cause, and on how long it waits.
//
// A shop's pages are public, so a request may be as large as its sender likes.
// Each bound has a default that suits a small shop; the merchant sets another
// through the environment that the web server gives the program (lighttpd
// `setenv.add-environment`, Apache `SetEnv`):
//
//   TRADEWELL_MAX_REQUEST_BYTES   the request body            (default 1048576)
//   TRADEWELL_MAX_ORDER_LINES     item lines of one order     (default 1000)
//   TRADEWELL_MAX_CUSTOMER_PAIRS  extra pairs of one customer (default 1000)
//   TRADEWELL_MAX_MAIL_BYTES      one rendered mail text      (default 1048576)
//   TRADEWELL_LOCK_WAIT_SECONDS   the wait for the database   (default 30,
//                                 lock of another run          at most 3600)
//
// A value is a decimal number from 1 to 2^31-1 (to 3600 for the lock wait)
// without sign or blanks; a variable that is unset, empty, malformed or out
// of its range leaves its default in place. `request_limits` reads the
// environment each time it is called.
#pragma once
#include <cstddef>

namespace shop {

struct RequestLimits {
  std::size_t request_bytes = 1048576;
  std::size_t order_lines = 1000;
  std::size_t customer_pairs = 1000;
  std::size_t mail_bytes = 1048576;
  int lock_wait_seconds = 30;
};

RequestLimits request_limits();

}  // namespace shop
