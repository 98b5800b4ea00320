/*
 * Turns ApacheOptions into two texts and writes them: text() is the httpd configuration and
 * envvars() is a shell file that exports APACHE_RUN_USER, APACHE_RUN_GROUP and APACHE_PID_FILE,
 * the ${...} names the configuration reads. write_apache_config writes the envvars file into
 * server_root and the configuration at `path`. The command line it returns sources envvars before
 * starting apache2, so those names resolve only when both files are used together.
 */
#include "tests/support/apache_options.h"

#include "tests/support/scratch_dir.h"

namespace {

// A block that grants every request on one directory, the exception to the denial on / that text()
// writes first.
std::string granted(const std::string& directory) {
  return "<Directory \"" + directory + "\">\n    Require all granted\n</Directory>\n";
}

}  // namespace

std::string ApacheOptions::text() const {
  std::string text =
      "ServerName 127.0.0.1\n"
      "Listen 127.0.0.1:" +
      std::to_string(port) +
      "\n"
      "PidFile ${APACHE_PID_FILE}\n"
      "ErrorLog \"" +
      error_log + "\"\n";
  for (const std::string& module : modules)
    text += "LoadModule " + module + "_module /usr/lib/apache2/modules/mod_" + module + ".so\n";
  text +=
      "User ${APACHE_RUN_USER}\n"
      "Group ${APACHE_RUN_GROUP}\n"
      "StartServers 1\n";
  for (const auto& [name, value] : environment) text += "SetEnv " + name + " " + value + "\n";
  text += "DocumentRoot \"" + document_root +
          "\"\n"
          "<Directory />\n    Require all denied\n</Directory>\n" +
          granted(document_root);
  for (const auto& [url, directory] : script_aliases)
    text += "ScriptAlias " + url + " \"" + directory + "/\"\n" + granted(directory);
  for (const auto& [url, directory] : aliases) text += "Alias " + url + " \"" + directory + "\"\n" + granted(directory);
  text += extra;
  if (!include.empty()) text += "IncludeOptional " + include + "\n";
  return text;
}

std::string ApacheOptions::envvars() const {
  return "export APACHE_RUN_USER=" + run_user +
         "\n"
         "export APACHE_RUN_GROUP=" +
         run_user +
         "\n"
         "export APACHE_PID_FILE=" +
         server_root + "/apache2.pid\n";
}

std::string write_apache_config(const ApacheOptions& options, const std::string& path) {
  const std::string envvars = options.server_root + "/envvars";
  write_file(envvars, options.envvars());
  write_file(path, options.text());
  // Sourcing with "." leaves the exports in the shell that exec then replaces with apache2, which
  // is how apache2 sees them.
  return ". '" + envvars + "'; exec apache2 -DFOREGROUND -f '" + path + "' -d '" + options.server_root + "'";
}
