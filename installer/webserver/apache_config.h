// Apache httpd 2.4's configuration, read the way the server reads it: the
// main file and, in place, every file that Include and IncludeOptional name
// (shell patterns allowed; a relative path is taken from the ServerRoot; a
// directory means everything in it, in name order; a missing file is an
// error for Include of a path without a pattern). Lines ending in "\" continue on the next;
// "${NAME}" is replaced by a variable of `variables` or of a Define before
// it is read, and left as it stands when there is none. Sections such as
// <IfModule> and <IfDefine> are taken as in effect: the reader cannot know
// which modules the server loads.
//
// What is kept: DocumentRoot, Alias and ScriptAlias in their order (in any
// section); the directories of <Directory> sections whose Options enable
// ExecCGI ("ExecCGI", "+ExecCGI" or "All"); User; PidFile (taken from the
// ServerRoot when relative). Includes nested deeper than 16 or a file that
// cannot be read end the reading with nothing.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace installer {

struct ApacheMapping {
    enum Kind { document_root, alias, script_alias } kind;
    std::string url;  // "/" for a document root
    std::string directory;
};

struct ApacheConfig {
    std::vector<ApacheMapping> mappings;
    std::vector<std::string> exec_cgi_directories;
    std::string user;
    std::string pid_file;
};

std::optional<ApacheConfig> read_apache_config(const std::string& config_file, const std::string& server_root,
                                               const std::map<std::string, std::string>& variables);

}  // namespace installer
