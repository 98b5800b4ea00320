// The configuration of an Apache httpd 2.4 that a test runs, written in one
// place: every test that starts Apache describes its server with these
// options. Laid out as Debian lays it out: `server_root` (the -d of the
// command line) holds an envvars file with the run user and the pid file,
// which the configuration reads as ${APACHE_RUN_USER} and so on.
//
// The server listens on 127.0.0.1:port with one child process (prefork),
// refuses every directory but those it is given and serves `document_root`
// at /. Lines come in a fixed order: name, address, pid file, error log, the
// modules (from Debian's module directory), run user, the programs'
// environment (SetEnv), the document root, the script aliases and the
// aliases (each directory granted), `extra` as it stands, and last the
// IncludeOptional of `include` (relative to the server root).
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "tests/support/lighttpd_options.h"

struct ApacheOptions {
  int port = 0;
  std::string server_root;
  std::string document_root;
  std::string error_log;
  std::vector<std::string> modules = {"mpm_prefork", "authz_core", "alias", "cgi"};
  std::string run_user = "www-data";  // user and group of the children
  NamedValues environment;            // SetEnv
  NamedValues script_aliases;         // URL -> directory, each file a program
  NamedValues aliases;                // URL -> directory
  std::string extra;
  std::string include = "conf-enabled/*.conf";

  std::string text() const;
  std::string envvars() const;
};

// Writes the configuration for `options` as the file `path` and its envvars
// into the server root; answers the shell command line that runs Apache on
// them in the foreground.
std::string write_apache_config(const ApacheOptions& options, const std::string& path);
