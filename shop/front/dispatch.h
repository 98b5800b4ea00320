// The command table and dispatch.
//
// A row names a command (compared byte for byte, case included) and the
// handler that runs it. A handler reads its argument lines from the request
// (request.h) and writes its answer to the reply (reply.h); it touches
// neither standard input nor standard output. `dispatch` runs the first row
// whose name equals `command`, or answers "Command '<name>' is not
// implemented".
#pragma once
#include <span>
#include <string>

#include "shop/front/reply.h"
#include "shop/front/request.h"

namespace shop {

using CommandHandler = void (*)(Request& request, Reply& reply);

struct CommandEntry {
  char name[32];
  CommandHandler handler;
};

void dispatch(std::span<const CommandEntry> table, const std::string& command, Request& request, Reply& reply);

}  // namespace shop
