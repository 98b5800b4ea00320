/*
 * Reaches the installed shop through the web server. Each call builds an HTTP request and sends it
 * with http_fetch on the server's event loop, within its wait limit. get_status reads the status
 * code, and shop_command reads the program's answer line out of the body.
 */
#include "installer/engine/served_shop.h"

#include <string_view>

#include "installer/probes/http_exchange.h"
#include "installer/probes/http_fetch.h"

namespace installer::engine {

namespace {

// The lines of a text, a CR before each line end dropped.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // Dropping the CR lets the banner test and the returned answer ignore CRLF line ends.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
  }
  return lines;
}

}  // namespace

int get_status(const ServedShop& server, const std::string& path) {
  std::string request = probes::http_get_request(server.host, server.port, path);
  // An empty request means none could be built, and that counts as no answer.
  if (request.empty()) return 0;
  std::optional<std::string> answer =
      probes::http_fetch(server.loop, server.host, server.port, request, server.wait_seconds);
  return answer ? probes::status_code(*answer) : 0;
}

std::optional<std::string> shop_command(const ServedShop& server, const std::string& program_url,
                                        const std::string& database_dir, const std::string& command,
                                        const std::vector<std::string>& arguments) {
  // The body is two empty lines, the database directory, the command, then one line per argument.
  // For example, "/d", "CHECKPWD" and {"x"} give "\n\n/d\nCHECKPWD\nx\n".
  std::string body = "\n\n" + database_dir + "\n" + command + "\n";
  for (const std::string& argument : arguments) body += argument + "\n";
  std::string request = probes::http_post_request(server.host, server.port, program_url, body);
  if (request.empty()) return std::nullopt;
  std::optional<std::string> answer =
      probes::http_fetch(server.loop, server.host, server.port, request, server.wait_seconds);
  if (!answer || probes::status_code(*answer) != 200) return std::nullopt;
  std::vector<std::string_view> lines = lines_of(probes::answer_body(*answer));
  // The first line must start with the protocol banner, and the third line holds the answer. A 200
  // page without the banner, such as a plain HTML file, gives nothing.
  if (lines.size() < 3 || lines[0].rfind("Velcora Tradewell protocol", 0) != 0) return std::nullopt;
  return std::string(lines[2]);
}

}  // namespace installer::engine
