// Apache httpd 2.4's configuration, read the way the server reads it: the
// main file and, in place, every file that Include and IncludeOptional name
// (shell patterns allowed; a relative path is taken from the ServerRoot; a
// directory means everything in it, in name order; a missing file is an
// error for Include of a path without a pattern). Lines ending in "\" continue on the next;
// "${NAME}" is replaced by a variable of the environment or of a Define
// before it is read, and left as it stands when there is none.
//
// Conditional sections are judged as the server judges them when it starts:
// <IfModule> by the modules compiled in and those LoadModule has loaded so
// far (named "cgid_module" or "mod_cgid.c"), <IfDefine> by the defines of
// the server's command line and the Define and UnDefine lines read so far,
// <IfFile> by whether the file exists (from the ServerRoot when relative),
// <IfVersion> by the server's version (held when it is unknown); "!" turns
// each around. What a section that does not hold encloses is not read, its
// includes neither. Other sections (<Directory>, <VirtualHost>, <If>, ...)
// are read as in effect.
//
// What is kept: DocumentRoot, Alias and ScriptAlias in their order (in any
// section); the directories of <Directory> sections whose Options enable
// ExecCGI ("ExecCGI", "+ExecCGI" or "All"); User; PidFile and the ErrorLog
// outside <VirtualHost> (from the ServerRoot when relative; a piped or
// syslog error log is left out); the loaded modules and the directory the
// first LoadModule takes its file from. Includes nested deeper than 16 or a
// file that cannot be read end the reading with nothing.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace installer {

struct ApacheMapping {
  enum Kind { document_root, alias, script_alias } kind;
  std::string url;  // "/" for a document root
  std::string directory;
};

// What the reader knows of the server it reads for.
struct ApacheEnvironment {
  std::map<std::string, std::string> variables;  // Debian's envvars
  std::set<std::string> defines;                 // -D of the server's command line
  std::set<std::string> static_modules;          // `apache2 -l`: "core.c", "mod_so.c", ...
  std::string version;                           // "2.4.62"; empty: unknown
};

struct ApacheConfig {
  std::vector<ApacheMapping> mappings;
  std::vector<std::string> exec_cgi_directories;
  std::string user;
  std::string pid_file;
  std::string error_log;
  std::set<std::string> modules;  // both names of each: "cgid_module" and "mod_cgid.c"
  std::string module_directory;

  bool module_loaded(std::string_view name) const { return modules.count(std::string(name)) > 0; }
};

std::optional<ApacheConfig> read_apache_config(const std::string& config_file, const std::string& server_root,
                                               const ApacheEnvironment& environment);

// "2.4.62" against an <IfVersion> test: operator ("=", "==", ">", ">=",
// "<", "<=", "~" for a regular expression, or "" for "=") and operand
// ("/regex/" is a regular expression too).
bool version_meets(const std::string& version, const std::string& op, const std::string& operand);

}  // namespace installer
