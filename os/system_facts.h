// What the self-test page tells about the machine.
//
// `query_system` is the version query: the system's name and release, its
// build text and machine type as uname gives them; `error` is the system's
// error number when the query failed.
//
// `probe_sockets` tells whether this process may open the TCP sockets that
// mail and payment need (a web server's sandbox can forbid them). `library`
// names the system library that provides them; `error` is the system's own
// text for the failure.
#pragma once
#include <string>

namespace os {

struct SystemFacts {
  bool ok = false;
  int error = 0;
  std::string name;
  std::string release;
  std::string build;
  std::string machine;
};

struct SocketProbe {
  bool passed = false;
  std::string library;
  std::string error;
};

SystemFacts query_system();
SocketProbe probe_sockets();

}  // namespace os
