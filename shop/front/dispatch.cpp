/*
 * A linear scan runs the first row whose name equals the command, so a later row with the same
 * name never runs.
 */
#include "shop/front/dispatch.h"

namespace shop {

void dispatch(std::span<const CommandEntry> table, const std::string& command, Request& request, Reply& reply) {
  for (const CommandEntry& row : table) {
    if (command == row.name) {
      row.handler(request, reply);
      return;
    }
  }
  reply.print("Command '%s' is not implemented\n", command.c_str());
}

}  // namespace shop
