// The web servers that run on this machine, and how to tell one to reload.
//
// `processes_of` lists the processes whose program (the last component of
// their first argument) is `program`, with their arguments as the kernel
// keeps them (/proc/<pid>/cmdline) and their parent; processes we may not
// inspect are left out.
// `process_listening_on` finds the server that accepts TCP connections on
// `port` at an address of `host` (a listener on the wildcard address counts
// for every host; an empty host or one that does not resolve takes any
// address): the sockets listening there (/proc/net/tcp and tcp6) are matched
// to the processes that hold them (/proc/<pid>/fd, "socket:[inode]"), and of
// those the one that shares none of them with its parent (the server, not
// its workers) is answered. Nothing when no process holds such a socket or when they belong
// to more than one server.
// `ask_graceful_restart` sends SIGUSR1, the graceful restart of lighttpd
// and of Apache httpd alike; true when the signal was delivered.
// `process_alive` tells whether the process exists and is not a zombie.
// `service_manager_running` tells whether systemd manages this machine;
// `service_unit_of` names the systemd unit a process runs in ("" when none).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace installer::port {

struct RunningProcess {
  long pid = 0;
  long parent_pid = 0;
  std::vector<std::string> arguments;
};

std::vector<RunningProcess> processes_of(std::string_view program);
std::optional<RunningProcess> process_listening_on(const std::string& host, int port);
// The last component of a process's first argument: "lighttpd", "apache2".
std::string program_name(const RunningProcess& process);
bool ask_graceful_restart(long pid);
bool process_alive(long pid);
bool service_manager_running();
std::string service_unit_of(long pid);

}  // namespace installer::port
