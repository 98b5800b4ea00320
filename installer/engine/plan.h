// An installation's plan: what to install, where and for whom, as plain
// values. The window builds it page by page, the answers file all at once;
// the engine (installation.h) carries it out.
//
//   host, port        where the web server answers (the port as typed, "80"
//                     by default); the server found there is the one that is
//                     installed into.
//   server_config     the server's main configuration file; empty: the one
//                     the server listening on host and port was started with.
//   registry          the Windows server family's registry store; empty: its
//                     default location.
//   merchant_email    the administrator's address, for the report and the
//                     shops' mail safeguards.
//   alias             where the shop's files go: an existing alias of the
//                     server (its URL and directory, the installation
//                     directory being that directory or one below it), or a
//                     new alias (URL and directory, which is then also the
//                     installation directory).
//   cgi               the cgi-bin the program is copied into: an existing one
//                     (its URL and directory) or a new one to create.
//   web_user          the account the server reaches the disk as.
//   admin_password    the sample shops' administrator password; empty: the
//                     installation makes one.
//   report            "host:port" of the installation report; empty: none.
//   archive           the package archive (data.tw).
//   extract_dir       an unknown server's plan: where the package is only
//                     unpacked.
//
// Paths are POSIX paths. The engine trims the blanks around what a person
// types (URLs, directories, the web user) and settles the URLs it takes: a
// new alias or cgi-bin URL loses one trailing "/".
#pragma once
#include <string>

namespace installer::engine {

struct AliasChoice {
  bool create = false;
  std::string url;
  std::string directory;    // existing alias: its directory, or empty to take it from the server's list
  std::string install_dir;  // existing alias only: the directory unpacked into
};

struct CgiChoice {
  bool create = false;
  std::string url;
  std::string directory;  // existing cgi-bin: empty to take it from the server's list
};

struct Plan {
  std::string host;
  std::string port = "80";
  std::string server_config;
  std::string registry;
  std::string merchant_email;
  AliasChoice alias;
  CgiChoice cgi;
  std::string web_user;
  std::string admin_password;
  std::string report;
  std::string archive;
  std::string extract_dir;
};

}  // namespace installer::engine
