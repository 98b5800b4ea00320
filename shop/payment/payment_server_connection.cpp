/*
 * Connects to the payment server over TCP, sends one message and reads back an HTTP response, all
 * under one deadline. connect_to_payment_server resolves the host, parses the port, connects and
 * sets the socket options. exchange_with_payment_server sends the message and hands the socket to
 * a ResponseReader, which read_response drains in chunks: the status line, the headers up to the
 * first empty line, then the body. A timeout sets the state's timed_out flag, which read_response
 * checks.
 */
#include "shop/payment/payment_server_connection.h"

#include <algorithm>
#include <chrono>

#include "base/ascii.h"
#include "base/decimal.h"
#include "os/socket.h"
#include "shop/payment/mck_errors.h"

namespace shop {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kLingerSeconds = 1000;
// This caps one chunk, so a longer line is read as several chunks.
constexpr std::size_t kChunkBytes = 127;

// Whole seconds left until `deadline`, at least 1 while any time is left.
int seconds_left(Clock::time_point deadline) {
  // The count is rounded up, so 0.3 s left gives 1; a passed deadline gives 0 or less before the
  // clamp.
  auto left = std::chrono::ceil<std::chrono::seconds>(deadline - Clock::now()).count();
  return static_cast<int>(std::max<long long>(left, 0));
}

// The response, byte by byte, until the peer closes, a read fails or time
// runs out (which sets the state's timed-out flag).
struct ResponseReader {
  MckThreadState& state;
  os::Socket socket;
  Clock::time_point deadline;
  char buffer[4096];
  std::size_t used = 0;
  std::size_t filled = 0;
  bool ended = false;

  int next() {
    if (used == filled && !ended) refill();
    if (used == filled) return -1;
    return static_cast<unsigned char>(buffer[used++]);
  }

  void refill() {
    int wait = seconds_left(deadline);
    // With no time left, no read is tried; n is then -1 and counts as a timeout.
    long n = wait > 0 ? os::socket_recv(socket, buffer, sizeof buffer, wait) : -1;
    if (n < 0 && (wait == 0 || os::last_socket_error() == os::kTimedOut)) {
      state.timed_out = true;
    } else if (n < 0) {
      mck_debug(state.log(), 1, "CCSocket: read error: %d\n", os::last_socket_error());
    }
    used = 0;
    filled = n > 0 ? static_cast<std::size_t>(n) : 0;
    // A closed peer (0) and a failed read (negative) both end the response, and no later refill is
    // tried.
    ended = n <= 0;
  }
};

// One chunk: up to a line feed, 127 bytes or the end, cut at its first line
// feed or carriage return. False when the response has no byte left.
bool read_chunk(ResponseReader& reader, std::string& text) {
  std::string raw;
  int c;
  while (raw.size() < kChunkBytes && (c = reader.next()) >= 0) {
    raw += static_cast<char>(c);
    if (c == '\n') break;
  }
  // The text stops at the first CR or LF. A chunk that held only a line end still returns true
  // with empty text, which is how the blank line after the headers is detected.
  text = raw.substr(0, raw.find_first_of("\r\n"));
  return !raw.empty();
}

// 0 for a 2xx status line; -333 with the status in `status` for another
// status; -332 for a line that is not an HTTP status line.
int check_status_line(std::string_view line, std::string& status) {
  if (line.size() < 5 || !base::contains_ignoring_case(line.substr(0, 5), "http/")) return kBadHttpResponse;
  std::size_t code = line.find_first_of(" \t");
  // For example, in "HTTP/1.0 404 Not Found" the first blank is at 8 and the code starts at 9, so
  // "404 Not Found" goes to status. A line with no blank gives npos here and then -332.
  code = code == std::string_view::npos ? line.size() : line.find_first_not_of(" \t", code);
  if (code == std::string_view::npos || !base::is_ascii_digit(line[code])) return kBadHttpResponse;
  if (line[code] == '2') return 0;
  status = line.substr(code);
  return kHttpRequestFailed;
}

int read_response(ResponseReader& reader, std::string& response) {
  std::string line;
  read_chunk(reader, line);
  if (reader.state.timed_out) return kTimedOut;
  // Only -333 writes to response, leaving the status text there for the caller.
  if (int code = check_status_line(line, response); code != 0) return code;
  while (read_chunk(reader, line) && !line.empty())
    if (base::contains_ignoring_case(line, "x-go-away-message")) return kServerRejected;
  std::string body;
  while (read_chunk(reader, line)) body += line;
  if (reader.state.timed_out) return kTimedOut;
  response = std::move(body);
  return 0;
}

// The port as a decimal number, or -1 when it is not a port number.
int parse_port(const std::string& text) {
  base::IntegerNumber port = base::read_integer(text, 0, 65535);
  return port.range == base::IntegerRange::kInRange ? static_cast<int>(port.value) : -1;
}

}  // namespace

int connect_to_payment_server(const MckThreadState& state, const std::string& host, const std::string& port_text,
                              int timeout_seconds) {
  const MckLog log = state.log();
  const int port = parse_port(port_text);
  std::string address = os::resolve_host(host);
  if (address.empty()) {
    mck_error(log, "CCSocket: %s address:%s, error: %d\n", mck_error_text(kUnresolvedHost), host.c_str(),
              os::last_socket_error());
    return kUnresolvedHost;
  }
  os::Socket socket = os::kInvalidSocket;
  // An unusable port skips the connect, so the failure reported below carries error 0.
  if (port >= 0) socket = os::tcp_connect(address, static_cast<unsigned short>(port), timeout_seconds);
  if (socket == os::kInvalidSocket) {
    int error = port >= 0 ? os::last_socket_error() : 0;
    if (error == os::kTimedOut) {
      mck_error(log, "CCSocket: %s (%s:%s)\n", mck_error_text(kTimedOut), host.c_str(), port_text.c_str());
      return kTimedOut;
    }
    mck_error(log, "CCSocket: %s :%s (%s: %s), error: %d\n", mck_error_text(kConnectFailed), address.c_str(),
              host.c_str(), port_text.c_str(), error);
    return kConnectFailed;
  }
  // TCP_NODELAY is tried only after SO_LINGER succeeds. The first failure names its option and
  // closes the socket.
  const char* failed_option = !os::socket_set_linger(socket, kLingerSeconds) ? "SO_LINGER"
                              : !os::socket_set_nodelay(socket)              ? "TCP_NODELAY"
                                                                             : nullptr;
  if (failed_option) {
    mck_error(log, "CCSocket: %s - %s (%s:%s), error: %d\n", mck_error_text(kSetSockOptFailed), failed_option,
              host.c_str(), port_text.c_str(), os::last_socket_error());
    os::socket_close(socket);
    return kSetSockOptFailed;
  }
  // The socket handle is returned as the result, and callers tell it apart from the negative error
  // codes by its sign.
  return socket;
}

int exchange_with_payment_server(MckThreadState& state, const std::optional<std::string>& host,
                                 const std::optional<std::string>& port, std::string_view message, long timeout_seconds,
                                 std::string& response) {
  if (!host || !port) return kMissingHostOrPort;
  if (message.empty()) return kMissingMessage;
  const MckLog log = state.log();
  mck_debug(log, 2, "CCSocketSend\n");
  Clock::time_point deadline = Clock::now() + std::chrono::seconds(timeout_seconds);
  // The connect gets whatever is left of the whole timeout, and the read below keeps the same
  // deadline.
  int socket = connect_to_payment_server(state, *host, *port, seconds_left(deadline));
  if (socket < 0) return socket;

  mck_debug(log, 3, "Connected to socket.\n\n");
  if (os::socket_send(socket, message.data(), message.size()) < 0)
    mck_debug(log, 1, "CCSocket: write error: %d\n", os::last_socket_error());
  // The flag is cleared here so that it speaks only of the read of the response.
  state.timed_out = false;
  mck_debug(log, 3, "Wrote message to socket.\n");
  mck_debug(log, 3, "Reading response.\n");

  ResponseReader reader{state, socket, deadline, {}};
  int code = read_response(reader, response);
  os::socket_shutdown(socket);
  os::socket_close(socket);
  if (code == kTimedOut) mck_error(log, "%s", mck_error_text(kTimedOut));
  if (code == 0) mck_debug(log, 3, "Finished reading response.\n");
  return code;
}

}  // namespace shop
