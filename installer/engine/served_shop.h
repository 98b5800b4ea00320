// The installed shop as a browser reaches it: through the web server on the
// host and port the administrator chose.
//
// `get_status` answers the status code of a GET for `path` (0 when no answer
// came). `shop_command` POSTs one request to the program at `program_url` for
// `database_dir` (the two lines the program passes over, the directory, the
// command and its argument lines) and answers the first line of the
// command's answer, the one after the two banner lines; nothing when no
// answer came or it was not a program's answer.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "installer/port/event_loop.h"

namespace installer::engine {

struct ServedShop {
  port::EventLoop& loop;
  std::string host;
  std::string port;
  double wait_seconds;
};

int get_status(const ServedShop& server, const std::string& path);

std::optional<std::string> shop_command(const ServedShop& server, const std::string& program_url,
                                        const std::string& database_dir, const std::string& command,
                                        const std::vector<std::string>& arguments);

}  // namespace installer::engine
