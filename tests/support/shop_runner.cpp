/*
 * Runs the shop binary as a CGI program and reads back its output and logs. A ShopRequest becomes
 * argv, environment, input and working directory for run_process, and the other helpers strip the
 * fixed header, carriage returns and log stamps.
 */
#include "tests/support/shop_runner.h"

#include <cstdlib>
#include <sstream>

std::string shop_binary() {
  const char* path = std::getenv("SHOP_BIN");
  return path ? path : "build/bin/shop";
}

std::string built_program(const std::string& name) {
  std::string shop = shop_binary();
  std::size_t slash = shop.rfind('/');
  // "build/bin/shop" gives "build/bin/" + name; a path without a slash gives the name alone.
  return (slash == std::string::npos ? std::string() : shop.substr(0, slash + 1)) + name;
}

std::string source_path(const std::string& relative) { return std::string(TRADEWELL_SOURCE_DIR) + "/" + relative; }

ProcessResult run_shop_request(const ShopRequest& request) {
  ProcessSpec command;
  command.argv = request.wrapper;
  command.argv.push_back(shop_binary());
  command.env = {{"GATEWAY_INTERFACE", "CGI/1.1"}, {"PATH", "/usr/bin:/bin"}, {"ASAN_OPTIONS", "detect_leaks=0"}};
  // An empty method leaves REQUEST_METHOD unset unless request.env supplies it; request.env comes
  // last and overrides every default.
  if (!request.method.empty()) command.env["REQUEST_METHOD"] = request.method;
  for (const auto& [name, value] : request.env) command.env[name] = value;
  command.input = request.body;
  command.cwd = request.cwd;
  return run_process(command);
}

std::string request_body(const std::vector<std::string>& lines) {
  std::string body;
  for (const std::string& line : lines) body += line + "\n";
  return body;
}

std::string answer_header() {
  return crlf("Content-type: text/plain\n\nVelcora Tradewell protocol 3.41\nVelcora Tradewell 3.41 (POSIX)\n");
}

std::string crlf(const std::string& text) {
  std::string translated;
  for (char c : text) {
    // Input must hold bare "\n": a "\r\n" already present becomes "\r\r\n".
    if (c == '\n') translated += '\r';
    translated += c;
  }
  return translated;
}

std::string answer_text(const ProcessResult& run) {
  std::string text = run.out;
  if (text.rfind(answer_header(), 0) == 0) text.erase(0, answer_header().size());
  std::string plain;
  for (std::size_t i = 0; i < text.size(); ++i)
    if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')) plain += text[i];
  return plain;
}

std::vector<std::string> log_lines(const std::string& log_text) {
  std::vector<std::string> lines;
  std::istringstream in(log_text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The closing "] " is sought at or before index 22, so a "] " later in the message is not
    // taken; a line not opening with '[' stays whole.
    std::size_t stamp_end = line.rfind("] ", 22);
    lines.push_back(line[0] == '[' && stamp_end != std::string::npos ? line.substr(stamp_end + 2) : line);
  }
  return lines;
}
