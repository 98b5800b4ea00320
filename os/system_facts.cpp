#include "os/system_facts.h"

#include <dlfcn.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace os {
namespace {

// The file of the C library that holds socket(): where this program's TCP
// support comes from, as wsock32.dll was on the original platform.
std::string socket_library() {
  std::string library = "libc.so.6";
  if (void* libc = ::dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD)) {
    Dl_info info{};
    if (void* symbol = ::dlsym(libc, "socket"); symbol && ::dladdr(symbol, &info) && info.dli_fname)
      library = info.dli_fname;
    ::dlclose(libc);
  }
  return library;
}

}  // namespace

SystemFacts query_system() {
  SystemFacts facts;
  struct utsname names {};
  if (::uname(&names) != 0) {
    facts.error = errno;
    return facts;
  }
  facts.ok = true;
  facts.name = names.sysname;
  facts.release = names.release;
  facts.build = names.version;
  facts.machine = names.machine;
  return facts;
}

SocketProbe probe_sockets() {
  SocketProbe probe;
  probe.library = socket_library();
  int fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) {
    probe.error = std::strerror(errno);
    return probe;
  }
  ::close(fd);
  probe.passed = true;
  return probe;
}

}  // namespace os
