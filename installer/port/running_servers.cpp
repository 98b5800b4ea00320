#include "installer/port/running_servers.h"

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>

#include <cstdlib>

#include "installer/port/config_files.h"

namespace installer::port {

std::vector<RunningProcess> processes_of(std::string_view program) {
    std::vector<RunningProcess> found;
    DIR* proc = opendir("/proc");
    if (!proc) return found;
    while (dirent* entry = readdir(proc)) {
        std::string_view name = entry->d_name;
        if (name.empty() || name.find_first_not_of("0123456789") != std::string_view::npos) continue;
        auto command_line = read_whole_file("/proc/" + std::string(name) + "/cmdline");
        if (!command_line || command_line->empty()) continue;
        RunningProcess process{std::stol(std::string(name)), {}};
        for (std::size_t at = 0; at < command_line->size();) {
            std::size_t end = command_line->find('\0', at);
            if (end == std::string::npos) end = command_line->size();
            process.arguments.push_back(command_line->substr(at, end - at));
            at = end + 1;
        }
        const std::string& first = process.arguments.front();
        std::string_view base = std::string_view(first).substr(first.find_last_of('/') + 1);
        if (base != program) continue;
        // /proc/<pid>/stat: "pid (name) state ppid ..."; the name may hold blanks.
        auto stat_line = read_whole_file("/proc/" + std::string(name) + "/stat");
        std::size_t after_name = stat_line ? stat_line->rfind(')') : std::string::npos;
        if (after_name == std::string::npos || after_name + 4 >= stat_line->size()) continue;
        process.parent_pid = std::atol(stat_line->c_str() + after_name + 4);
        found.push_back(std::move(process));
    }
    closedir(proc);
    return found;
}

bool ask_graceful_restart(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), SIGUSR1) == 0; }

bool service_manager_running() {
    struct stat status;
    return stat("/run/systemd/system", &status) == 0 && S_ISDIR(status.st_mode);
}

}  // namespace installer::port
