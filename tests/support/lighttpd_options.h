// The configuration of a lighttpd that a test runs, written in one place:
// every test that starts lighttpd describes its server with these options,
// and scripts/cgi-server.sh (the demo's and the benchmarks' server) writes
// the same lines as `text()` does for its options (lighttpd_options_test
// holds the two together).
//
// The server listens on 127.0.0.1:port and serves `document_root` at /.
// Lines come in a fixed order: modules, document root, address, account,
// error log, the single process, aliases, the cgi-bins (every file under
// such a URL prefix runs as a program), denied URLs, index files, media
// types, the programs' environment, `extra` as it stands, and last the
// include of `include` (a glob, say conf-enabled/*.conf). Empty options
// leave their lines out. Values are written between double quotes as given:
// tests pass paths of their own, without quotes or backslashes.
#pragma once
#include <string>
#include <utility>
#include <vector>

using NamedValues = std::vector<std::pair<std::string, std::string>>;

struct LighttpdOptions {
  int port = 0;
  std::string document_root;
  std::string error_log;
  std::vector<std::string> modules = {"mod_alias", "mod_cgi"};
  std::string user;                   // server.username and server.groupname
  bool single_process = true;         // server.max-worker = 0
  NamedValues aliases;                // URL prefix -> directory
  std::vector<std::string> cgi_bins;  // URL prefixes
  std::string denied_urls;            // a regular expression over the URL
  std::vector<std::string> index_files;
  NamedValues media_types;  // file extension -> Content-Type
  NamedValues environment;  // setenv.add-environment
  std::string extra;
  std::string include;

  std::string text() const;
};

// The shell command line that runs lighttpd on the configuration file
// `config`: in the foreground (-D), or as a daemon that forks away from its
// starter, as Debian's init scripts start it.
enum class LighttpdStart { foreground, daemon };
std::string lighttpd_command(const std::string& config, LighttpdStart start = LighttpdStart::foreground);
