/*
 * Renders LighttpdOptions as lighttpd configuration text, one option per line, through small
 * helpers that quote strings and format lists. Also builds the shell command that execs the server
 * on that file.
 */
#include "tests/support/lighttpd_options.h"

#include <unistd.h>

namespace {

std::string quoted(const std::string& text) { return "\"" + text + "\""; }

// ( "a", "b" ) or ( "a" => "b", "c" => "d" )
std::string list(const std::vector<std::string>& items) {
  std::string text;
  // Items are joined by a comma and a space, e.g. {"a", "b"} gives ( "a", "b" ); an empty list
  // gives "(  )".
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + quoted(item);
  return "( " + text + " )";
}

std::string list(const NamedValues& pairs) {
  std::string text;
  for (const auto& [name, value] : pairs) text += (text.empty() ? "" : ", ") + quoted(name) + " => " + quoted(value);
  return "( " + text + " )";
}

std::string line(const std::string& name, const std::string& value) { return name + " = " + value + "\n"; }

const char* lighttpd_binary() {
  // Tries the usual installed paths and falls back to whatever lighttpd the shell finds on PATH.
  for (const char* path : {"/usr/sbin/lighttpd", "/usr/bin/lighttpd"})
    if (access(path, X_OK) == 0) return path;
  return "lighttpd";
}

}  // namespace

std::string LighttpdOptions::text() const {
  std::string text = line("server.modules", list(modules));
  text += line("server.document-root", quoted(document_root));
  text += line("server.bind", quoted("127.0.0.1"));
  text += line("server.port", std::to_string(port));
  // One account name serves as both user and group.
  if (!user.empty()) text += line("server.username", quoted(user)) + line("server.groupname", quoted(user));
  if (!error_log.empty()) text += line("server.errorlog", quoted(error_log));
  if (single_process) text += line("server.max-worker", "0");
  if (!aliases.empty()) text += line("alias.url", list(aliases));
  for (const std::string& prefix : cgi_bins)
    text += "$HTTP[\"url\"] =^ " + quoted(prefix) + " { cgi.assign = ( \"\" => \"\" ) }\n";
  if (!denied_urls.empty()) text += "$HTTP[\"url\"] =~ " + quoted(denied_urls) + " { url.access-deny = ( \"\" ) }\n";
  if (!index_files.empty()) text += line("index-file.names", list(index_files));
  if (!media_types.empty()) text += line("mimetype.assign", list(media_types));
  if (!environment.empty()) text += line("setenv.add-environment", list(environment));
  text += extra;
  if (!include.empty()) text += "include " + quoted(include) + "\n";
  return text;
}

std::string lighttpd_command(const std::string& config, LighttpdStart start) {
  // exec makes lighttpd replace the shell, so signals sent to the started process reach the
  // server; -D keeps it in the foreground, while without it lighttpd forks away.
  return std::string("exec '") + lighttpd_binary() + "'" + (start == LighttpdStart::foreground ? " -D" : "") + " -f '" +
         config + "'";
}
