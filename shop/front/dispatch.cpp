#include "shop/front/dispatch.h"

#include <cstdio>

#include "shop/front/response_buffer.h"

void dispatch(std::span<const CommandEntry> table, const std::string& database_dir, const std::string& command) {
  resp_clear();
  for (const CommandEntry& row : table) {
    if (command == row.name) {
      row.handler(database_dir);
      return;
    }
  }
  std::printf("Command '%s' is not implemented\n", command.c_str());
}
