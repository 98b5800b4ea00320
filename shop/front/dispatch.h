// The command table and dispatch.
//
// A row names a command (compared byte for byte, case included), the handler
// that runs it, and a flag that the rows carry for the record. A handler gets
// the database directory, which always ends in "/" or "\", reads its own
// argument lines from the request stream and writes its answer to standard
// output. `dispatch` clears the run's response buffer, runs the first row whose
// name equals `command`, or answers "Command '<name>' is not implemented".
#pragma once
#include <span>
#include <string>

using CommandHandler = void (*)(const std::string& database_dir);

struct CommandEntry {
  char name[32];
  CommandHandler handler;
  int flag;
};

void dispatch(std::span<const CommandEntry> table, const std::string& database_dir, const std::string& command);
