/*
 * Reads /proc to list processes by program name and to find the single server listening on a TCP
 * port. process_listening_on chains the helpers: addresses_of resolves the host, and
 * listening_inodes scans /proc/net/tcp and tcp6 for sockets listening on the port at those
 * addresses. sockets_held then maps each process's descriptors to those inodes, and read_process
 * supplies arguments and parent so that workers sharing their parent's socket can be dropped.
 * Addresses are compared as 16-byte IPv6 values, with IPv4 mapped into ::ffff:a.b.c.d. The other
 * functions signal a process, test it for the zombie state, and read systemd facts from /run and
 * /proc/<pid>/cgroup.
 */
#include "installer/port/running_servers.h"

#include <arpa/inet.h>
#include <dirent.h>
#include <netdb.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>

#include "installer/port/config_files.h"

namespace installer::port {
namespace {

std::vector<long> all_pids() {
  std::vector<long> pids;
  DIR* proc = opendir("/proc");
  if (!proc) return pids;
  while (dirent* entry = readdir(proc)) {
    std::string_view name = entry->d_name;
    // Only all-digit entries are processes; entries such as "self" are skipped.
    if (!name.empty() && name.find_first_not_of("0123456789") == std::string_view::npos)
      pids.push_back(std::atol(entry->d_name));
  }
  closedir(proc);
  return pids;
}

std::optional<RunningProcess> read_process(long pid) {
  std::string base = "/proc/" + std::to_string(pid);
  auto command_line = read_whole_file(base + "/cmdline");
  // Processes without a command line, such as kernel threads, and unreadable ones are left out.
  if (!command_line || command_line->empty()) return std::nullopt;
  RunningProcess process{pid, 0, {}};
  // Splits at zero bytes: "lighttpd\0-f\0x.conf\0" gives three arguments, and the trailing zero
  // ends the loop without adding an empty one.
  for (std::size_t at = 0; at < command_line->size();) {
    std::size_t end = command_line->find('\0', at);
    if (end == std::string::npos) end = command_line->size();
    process.arguments.push_back(command_line->substr(at, end - at));
    at = end + 1;
  }
  // /proc/<pid>/stat: "pid (name) state ppid ..."; the name may hold blanks.
  auto stat_line = read_whole_file(base + "/stat");
  // Searches from the end, so a ')' inside the name cannot be mistaken for the closing one.
  std::size_t after_name = stat_line ? stat_line->rfind(')') : std::string::npos;
  if (after_name == std::string::npos || after_name + 4 >= stat_line->size()) return std::nullopt;
  // After ')' come a blank, the state letter and a blank, so the parent pid starts four bytes on;
  // in "12 (x) S 1 ..." it reads 1.
  process.parent_pid = std::atol(stat_line->c_str() + after_name + 4);
  return process;
}

using Address = std::array<unsigned char, 16>;  // IPv6, an IPv4 address mapped into it

Address mapped_ipv4(const unsigned char* four) {
  Address address{};
  // Bytes 10 and 11 set to 0xff, with the IPv4 address in the last four, form ::ffff:a.b.c.d.
  address[10] = address[11] = 0xff;
  std::memcpy(address.data() + 12, four, 4);
  return address;
}

bool is_wildcard(const Address& address) {
  static const Address any{};
  static const Address any_v4 = mapped_ipv4(std::array<unsigned char, 4>{}.data());
  return address == any || address == any_v4;
}

// The addresses `host` names; none when it is empty or does not resolve.
std::set<Address> addresses_of(const std::string& host) {
  std::set<Address> found;
  addrinfo hints{};
  // Asking for stream sockets alone keeps an address from repeating once per socket type; the set
  // removes any remaining duplicates.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* list = nullptr;
  if (host.empty() || getaddrinfo(host.c_str(), nullptr, &hints, &list) != 0) return found;
  for (addrinfo* at = list; at; at = at->ai_next) {
    if (at->ai_family == AF_INET) {
      found.insert(
          mapped_ipv4(reinterpret_cast<unsigned char*>(&reinterpret_cast<sockaddr_in*>(at->ai_addr)->sin_addr)));
    } else if (at->ai_family == AF_INET6) {
      Address address;
      std::memcpy(address.data(), &reinterpret_cast<sockaddr_in6*>(at->ai_addr)->sin6_addr, 16);
      found.insert(address);
    }
  }
  freeaddrinfo(list);
  return found;
}

// An address of /proc/net/tcp{,6}: 32-bit words in hexadecimal, each in the
// machine's byte order.
std::optional<Address> read_proc_address(std::string_view hex) {
  // Eight digits are IPv4 and thirty-two are IPv6; any other length is refused.
  if (hex.size() != 8 && hex.size() != 32) return std::nullopt;
  unsigned char bytes[16];
  for (std::size_t word = 0; word < hex.size() / 8; ++word) {
    std::uint32_t value = 0;
    for (char c : hex.substr(word * 8, 8)) {
      int digit = c >= '0' && c <= '9'   ? c - '0'
                  : c >= 'A' && c <= 'F' ? c - 'A' + 10
                  : c >= 'a' && c <= 'f' ? c - 'a' + 10
                                         : -1;
      if (digit < 0) return std::nullopt;
      value = value << 4 | static_cast<std::uint32_t>(digit);
    }
    // Copying the host-order word back restores the kernel's bytes. On a little-endian machine
    // "0100007F" parses to 0x0100007F and is stored as 7F 00 00 01, which is 127.0.0.1.
    std::memcpy(bytes + word * 4, &value, 4);
  }
  if (hex.size() == 8) return mapped_ipv4(bytes);
  Address address;
  std::memcpy(address.data(), bytes, 16);
  return address;
}

// Inodes of the sockets that listen on the port at one of `addresses`
// (any address when the set is empty).
std::set<std::string> listening_inodes(int port, const std::set<Address>& addresses) {
  std::set<std::string> inodes;
  for (const char* table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
    std::optional<std::string> text = read_whole_file(table);
    if (!text) continue;
    std::istringstream lines(*text);
    std::string line;
    std::getline(lines, line);  // the heading
    while (std::getline(lines, line)) {
      std::istringstream fields(line);
      std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
      fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
      std::size_t colon = local.find(':');
      // State 0A is the listening state; an inode of 0 names no socket that a process could hold.
      if (state != "0A" || colon == std::string::npos || inode.empty() || inode == "0") continue;
      // The port follows the colon in hexadecimal, so "1F90" is 8080.
      if (std::strtol(local.c_str() + colon + 1, nullptr, 16) != port) continue;
      std::optional<Address> address = read_proc_address(std::string_view(local).substr(0, colon));
      if (!address) continue;
      // A wildcard listener counts for every host.
      if (addresses.empty() || is_wildcard(*address) || addresses.count(*address)) inodes.insert(inode);
    }
  }
  return inodes;
}

// The inodes of `inodes` among the process's open sockets.
std::set<std::string> sockets_held(long pid, const std::set<std::string>& inodes) {
  std::set<std::string> held;
  std::string fd_directory = "/proc/" + std::to_string(pid) + "/fd";
  DIR* fds = opendir(fd_directory.c_str());
  // A process whose descriptors may not be read contributes no sockets.
  if (!fds) return held;
  while (dirent* entry = readdir(fds)) {
    if (entry->d_name[0] == '.') continue;
    char target[64];
    ssize_t length = readlink((fd_directory + "/" + entry->d_name).c_str(), target, sizeof target - 1);
    // "socket:[]" alone is nine characters, so at least ten are needed to hold an inode digit.
    if (length <= 9) continue;
    std::string_view link(target, static_cast<std::size_t>(length));
    if (link.substr(0, 8) != "socket:[" || link.back() != ']') continue;
    // Drops the eight-byte prefix and the closing bracket.
    std::string inode(link.substr(8, link.size() - 9));
    if (inodes.count(inode)) held.insert(inode);
  }
  closedir(fds);
  return held;
}

}  // namespace

std::string program_name(const RunningProcess& process) {
  if (process.arguments.empty()) return "";
  const std::string& first = process.arguments.front();
  // Without a '/', find_last_of gives npos and npos + 1 wraps to 0, so the whole string is kept.
  return first.substr(first.find_last_of('/') + 1);
}

std::vector<RunningProcess> processes_of(std::string_view program) {
  std::vector<RunningProcess> found;
  for (long pid : all_pids()) {
    std::optional<RunningProcess> process = read_process(pid);
    if (process && program_name(*process) == program) found.push_back(std::move(*process));
  }
  return found;
}

std::optional<RunningProcess> process_listening_on(const std::string& host, int port) {
  std::set<std::string> inodes = listening_inodes(port, addresses_of(host));
  if (inodes.empty()) return std::nullopt;
  struct Holder {
    RunningProcess process;
    std::set<std::string> sockets;
  };
  std::vector<Holder> holders;
  for (long pid : all_pids()) {
    std::set<std::string> sockets = sockets_held(pid, inodes);
    if (sockets.empty()) continue;
    // A process that ends between the two reads is skipped.
    if (std::optional<RunningProcess> process = read_process(pid)) holders.push_back({std::move(*process), sockets});
  }
  std::optional<RunningProcess> server;
  for (const Holder& holder : holders) {
    // A worker shares a listening socket with its parent, the server.
    bool worker = std::any_of(holders.begin(), holders.end(), [&](const Holder& other) {
      return other.process.pid == holder.process.parent_pid &&
             std::any_of(holder.sockets.begin(), holder.sockets.end(),
                         [&](const std::string& inode) { return other.sockets.count(inode) > 0; });
    });
    if (worker) continue;
    if (server) return std::nullopt;  // two servers: which one is meant cannot be told
    server = holder.process;
  }
  return server;
}

// Requiring pid > 0 keeps kill from reaching a process group, which 0 and negative pids would
// address.
bool ask_graceful_restart(long pid) { return pid > 0 && kill(static_cast<pid_t>(pid), SIGUSR1) == 0; }

bool process_alive(long pid) {
  std::optional<std::string> stat_line = read_whole_file("/proc/" + std::to_string(pid) + "/stat");
  std::size_t after_name = stat_line ? stat_line->rfind(')') : std::string::npos;
  // The state letter sits two bytes after ')'. A missing /proc entry and a 'Z' state both read as
  // not alive.
  return after_name != std::string::npos && after_name + 2 < stat_line->size() && (*stat_line)[after_name + 2] != 'Z';
}

bool service_manager_running() {
  struct stat status;
  // systemd creates this directory when it has booted the machine.
  return stat("/run/systemd/system", &status) == 0 && S_ISDIR(status.st_mode);
}

std::string service_unit_of(long pid) {
  // cgroup v2: "0::/system.slice/lighttpd.service"; v1 lines end the same way.
  std::optional<std::string> cgroups = read_whole_file("/proc/" + std::to_string(pid) + "/cgroup");
  if (!cgroups) return "";
  std::istringstream lines(*cgroups);
  std::string line;
  while (std::getline(lines, line)) {
    // Takes the last path component of each line. The first component ending in ".service", with
    // at least one character before that suffix, is the unit.
    std::size_t last = line.find_last_of('/');
    std::string unit = last == std::string::npos ? "" : line.substr(last + 1);
    if (unit.size() > 8 && unit.compare(unit.size() - 8, 8, ".service") == 0) return unit;
  }
  return "";
}

}  // namespace installer::port
