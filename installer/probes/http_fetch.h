// One HTTP exchange on the wizard's event loop: the request text is sent as
// it stands, and the whole answer, head and body, is collected until the
// server closes the connection or kMaxAnswerBytes have come. Nothing when no
// answer came: the connection could not be made, or `wait_seconds` passed
// before the close.
//
// status_code reads the three digits of the answer's status line ("HTTP/1.x
// NNN ..."); 0 when the answer does not begin with one. answer_body is what
// follows the empty line that ends the head (empty when there is none).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "installer/port/event_loop.h"

namespace installer::probes {

constexpr std::size_t kMaxAnswerBytes = 1 << 20;

std::optional<std::string> http_fetch(port::EventLoop& loop, const std::string& host, const std::string& port,
                                      const std::string& request, double wait_seconds);

int status_code(std::string_view answer);
std::string_view answer_body(std::string_view answer);

}  // namespace installer::probes
