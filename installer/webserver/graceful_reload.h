// Tells a running web server to take on its changed configuration, and
// finds out whether it did.
//
// The server process is told by its service manager (`systemctl reload
// UNIT` when systemd runs it in a unit) or else by SIGUSR1, the graceful
// restart of lighttpd and of Apache httpd alike. Then the server's error log
// is watched: the reload is done once the log shows `started_marker` after
// what it held before (the line the server writes when it serves again),
// whether or not the process told is still the one serving. It failed when
// the marker has not come within kReloadWaitSeconds (the note says whether
// the process told had ended meanwhile); the note then says so and quotes the last lines the
// server wrote to its log, its own recorded reason. Without an error log
// that is a readable file, the reload counts as done when the process still
// runs a moment after the signal.
#pragma once
#include <string>

#include "installer/webserver/web_server.h"

namespace installer {

inline constexpr int kReloadWaitSeconds = 15;

struct ReloadTarget {
  std::string server_name;  // "lighttpd", "apache2": for the note
  long pid = 0;
  std::string error_log;  // empty: unknown
  std::string started_marker;
};

void graceful_reload(const ReloadTarget& target, RootWrite& outcome);

}  // namespace installer
