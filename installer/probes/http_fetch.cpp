/*
 * Runs one request and answer exchange by driving a ClientSocket on the caller's event loop until
 * a callback sets done or failed. The callbacks write to locals captured by reference, so the loop
 * is run to completion before the function returns. status_code and answer_body pick apart the
 * collected answer text.
 */
#include "installer/probes/http_fetch.h"

#include "base/ascii.h"
#include "installer/port/async_socket.h"

namespace installer::probes {

std::optional<std::string> http_fetch(port::EventLoop& loop, const std::string& host, const std::string& port,
                                      const std::string& request, double wait_seconds) {
  bool done = false;
  bool failed = false;
  std::string answer;
  port::ClientSocket client(loop, host, port);
  client.on_connect = [&](bool connected) {
    if (connected)
      client.send(request);
    else
      failed = true;
  };
  client.on_read = [&](const std::string& block) {
    // The append is capped, so the answer never grows past kMaxAnswerBytes.
    answer += block.substr(0, kMaxAnswerBytes - answer.size());
    // Filling the cap ends the exchange as a close would.
    done = answer.size() == kMaxAnswerBytes;
  };
  client.on_disconnect = [&] { done = true; };
  // A timeout fails the exchange even when part of the answer has come.
  client.on_timeout = [&] { failed = true; };
  client.set_timeout(wait_seconds);
  if (!client.open()) return std::nullopt;
  loop.run_until([&] { return done || failed; });
  if (!done) return std::nullopt;
  return answer;
}

int status_code(std::string_view answer) {
  constexpr std::string_view kVersion = "HTTP/1.";
  // Twelve bytes are needed: "HTTP/1.x" (8), a space at index 8 and digits at 9 to 11. "HTTP/2
  // 200" fails the prefix.
  if (answer.size() < 12 || answer.substr(0, kVersion.size()) != kVersion || answer[8] != ' ') return 0;
  int code = 0;
  for (std::size_t i = 9; i < 12; ++i) {
    if (!base::is_ascii_digit(answer[i])) return 0;
    code = code * 10 + (answer[i] - '0');
  }
  return code;
}

std::string_view answer_body(std::string_view answer) {
  // The CR LF blank line is tried first, so later blank lines stay in the body.
  for (std::string_view end : {"\r\n\r\n", "\n\n"}) {
    std::size_t at = answer.find(end);
    if (at != std::string_view::npos) return answer.substr(at + end.size());
  }
  return {};
}

}  // namespace installer::probes
