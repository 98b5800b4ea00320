// The web servers that run on this machine, and how to tell one to reload.
//
// `processes_of` lists the processes whose program (the last component of
// their first argument) is `program`, with their arguments as the kernel
// keeps them (/proc/<pid>/cmdline) and their parent; processes we may not
// inspect are left out.
// `ask_graceful_restart` sends SIGUSR1, the graceful restart of lighttpd
// and of Apache httpd alike; true when the signal was delivered.
// `service_manager_running` tells whether systemd manages this machine.
#pragma once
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
bool ask_graceful_restart(long pid);
bool service_manager_running();

}  // namespace installer::port
