/*
 * Builds HTTP/1.0 request heads only from a host, port and path that cannot split the request, and
 * reads the Server field out of an answer head. request_head is shared by the GET and POST
 * builders, which differ only in what follows the Host line. server_header_value walks complete
 * lines only, skips the status line and stops at the blank line that ends the head.
 */
#include "installer/probes/http_exchange.h"

#include "base/ascii.h"
#include "base/trimmed.h"

namespace installer::probes {

namespace {

// Used for the port too, so "80\r\n" is refused. Empty text is refused.
bool host_text(const std::string& text) {
  if (text.empty()) return false;
  for (char c : text)
    if (!base::is_ascii_letter(c) && !base::is_ascii_digit(c) && c != '-' && c != '_' && c != '.') return false;
  return true;
}

bool path_text(const std::string& path) {
  // Only bytes 0x21 to 0x7E may follow the leading '/'. Thus "/a b", CR LF and UTF-8 bytes all
  // give false.
  if (path.empty() || path[0] != '/') return false;
  for (char c : path)
    if (static_cast<unsigned char>(c) <= ' ' || static_cast<unsigned char>(c) > '~') return false;
  return true;
}

// The colon must come right after the name. "Servers: many" fails on 's' at index 6, and
// "X-Server" fails the letter-by-letter comparison.
bool field_named(std::string_view line, std::string_view name) {
  if (line.size() <= name.size() || line[name.size()] != ':') return false;
  for (std::size_t i = 0; i < name.size(); ++i)
    if (base::ascii_lower(line[i]) != base::ascii_lower(name[i])) return false;
  return true;
}

}  // namespace

namespace {

std::string request_head(const std::string& method, const std::string& host, const std::string& port,
                         const std::string& path) {
  if (!host_text(host) || !host_text(port) || !path_text(path)) return {};
  std::string authority = port == "80" ? host : host + ":" + port;
  return method + " " + path + " HTTP/1.0\r\nHost: " + authority + "\r\n";
}

}  // namespace

std::string http_get_request(const std::string& host, const std::string& port, const std::string& path) {
  std::string head = request_head("GET", host, port, path);
  // An empty head stays empty, so the caller sees the refusal.
  return head.empty() ? head : head + "\r\n";
}

std::string http_post_request(const std::string& host, const std::string& port, const std::string& path,
                              const std::string& body) {
  std::string head = request_head("POST", host, port, path);
  if (head.empty()) return head;
  return head + "Content-Type: text/plain\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string server_header_value(std::string_view head) {
  std::size_t start = 0;
  bool status_line = true;
  // Only lines ended by LF are visited, so an unfinished last line is never read.
  for (std::size_t end; (end = head.find('\n', start)) != std::string_view::npos; start = end + 1) {
    std::string_view line = head.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The blank line ends the head, so Server lines in the body are ignored.
    if (line.empty()) break;
    // substr(7) skips the six letters of "Server" and the colon.
    if (!status_line && field_named(line, "Server")) return std::string(base::trimmed(line.substr(7), base::kBlanks));
    status_line = false;
  }
  return {};
}

bool header_complete(std::string_view head) {
  // "\n\n" covers heads ended by bare LF, and "\n\r\n" covers CR LF heads.
  return head.find("\n\n") != std::string_view::npos || head.find("\n\r\n") != std::string_view::npos;
}

}  // namespace installer::probes
