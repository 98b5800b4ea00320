/*
 * Finds the configuration of a given or running apache2, reads it through read_apache_config with
 * the server's envvars, static modules and version, and writes the product's sections into its
 * product file. locate_apache settles the setup once. Each reading and write then rereads the
 * configuration, so answers follow the files as they are at that moment. Writes go through
 * write_section, which gives the product-file code a check that runs apache2 -t and rereads the
 * configuration, then reloads the server found through the PidFile. A non-empty refused in the
 * setup makes readings find nothing and writes report the reason.
 */
#include "installer/webserver/apache_server.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "base/trimmed.h"
#include "installer/port/config_files.h"
#include "installer/port/resolved_path.h"
#include "installer/port/run_command.h"
#include "installer/port/running_servers.h"
#include "installer/webserver/graceful_reload.h"
#include "installer/webserver/product_config.h"
#include "installer/webserver/server_search.h"
#include "installer/webserver/shop_guard.h"

namespace installer {
namespace {

// Sources envvars (when there is one) and runs the rest of the arguments.
constexpr const char* kEnvvarsShell =
    "APACHE_CONFDIR=\"$1\"; export APACHE_CONFDIR; "
    "if [ -f \"$1/envvars\" ]; then . \"$1/envvars\" >/dev/null 2>&1; fi; shift; exec \"$@\"";

// Compares whole path components: /srv/www/cgi is at or below /srv/www, but /srv/wwwx is not. With
// / as the top, every path starting with / is below it.
bool at_or_below(const std::string& directory, const std::string& top) {
  std::string base = without_trailing_slash(top);
  std::string path = without_trailing_slash(directory);
  return path == base || (path.compare(0, base.size(), base) == 0 && (base == "/" || path[base.size()] == '/'));
}

bool cgi_enabled(const ApacheConfig& config) {
  return config.module_loaded("cgi_module") || config.module_loaded("cgid_module");
}

// Without a CGI module no mapping runs CGI. A ScriptAlias always does. Any other mapping does only
// when its directory lies at or below a <Directory> that enables ExecCGI.
bool runs_cgi(const ApacheConfig& config, const ApacheMapping& mapping) {
  if (!cgi_enabled(config)) return false;
  if (mapping.kind == ApacheMapping::script_alias) return true;
  return std::any_of(config.exec_cgi_directories.begin(), config.exec_cgi_directories.end(),
                     [&](const std::string& top) { return at_or_below(mapping.directory, top); });
}

// What the running server's arguments say about its configuration; an empty field means the
// arguments gave none.
struct CommandLine {
  std::string config_file;
  std::string server_root;
  std::set<std::string> defines;
};

// arguments[0] is the program and is skipped. -f, -d and -D take the next argument, and -DNAME is
// also read as a define. A flag with nothing after it, and any other option, is passed over.
CommandLine read_command_line(const std::vector<std::string>& arguments) {
  CommandLine line;
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    bool has_next = i + 1 < arguments.size();
    if (argument == "-f" && has_next)
      line.config_file = arguments[++i];
    else if (argument == "-d" && has_next)
      line.server_root = arguments[++i];
    else if (argument == "-D" && has_next)
      line.defines.insert(arguments[++i]);
    else if (argument.size() > 2 && argument.compare(0, 2, "-D") == 0)
      line.defines.insert(argument.substr(2));
  }
  return line;
}

// A value of `apache2 -V`: the line ` -D NAME="value"`.
std::string compiled_setting(const std::string& output, const std::string& name) {
  // Example: with  -D HTTPD_ROOT="/etc/apache2" in the output, HTTPD_ROOT gives /etc/apache2, and
  // an absent name gives "". A missing closing quote makes find return npos, so the rest of the
  // output is taken.
  std::string key = "-D " + name + "=\"";
  std::size_t at = output.find(key);
  if (at == std::string::npos) return "";
  at += key.size();
  return output.substr(at, output.find('"', at) - at);
}

// Drops each mapping's kind, keeping URL and directory for the reach and program-file helpers.
std::vector<UrlMapping> url_mappings(const ApacheConfig& config) {
  std::vector<UrlMapping> found;
  for (const ApacheMapping& mapping : config.mappings) found.push_back({mapping.url, mapping.directory});
  return found;
}

std::vector<std::string> output_lines(const std::string& output) {
  std::vector<std::string> lines;
  std::istringstream stream(output);
  // getline also keeps a last line that has no newline.
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

}  // namespace

// With an option, that file is the configuration and -V is not run. The running server's defines
// go along only when its own -f, made absolute with its -d, is the same file. Without an option,
// no process found gives a refused setup, with the reason from the search. Otherwise the process's
// -f and -d win, and apache2 -V fills in what they leave out.
ApacheSetup locate_apache(std::string_view option, const std::string& host, int port) {
  ServerSearch search = search_server("apache2", host, port);
  CommandLine line = search.process ? read_command_line(search.process->arguments) : CommandLine{};
  if (!option.empty()) {
    ApacheSetup setup{std::string(option)};
    // The defines of the server that runs this very configuration count.
    std::string running = line.config_file.empty() ? "" : line.config_file;
    if (!running.empty() && running.front() != '/' && !line.server_root.empty())
      running = line.server_root + "/" + running;
    if (!running.empty() && port::same_file(running, setup.config_file)) setup.defines = line.defines;
    return setup;
  }
  if (!search.process) return {"", "", "apache2", {}, search.refused};
  // The program is the name the process was started with, so -V, -l, -v and -t later run that same
  // binary.
  std::string program = search.process->arguments.front();
  port::CommandOutcome compiled = port::run_command({program, "-V"});
  std::string server_root =
      !line.server_root.empty() ? line.server_root : compiled_setting(compiled.output, "HTTPD_ROOT");
  std::string config_file =
      !line.config_file.empty() ? line.config_file : compiled_setting(compiled.output, "SERVER_CONFIG_FILE");
  // Example: conf/httpd.conf with server root /etc/httpd becomes /etc/httpd/conf/httpd.conf.
  if (!config_file.empty() && config_file.front() != '/' && !server_root.empty())
    config_file = server_root + "/" + config_file;
  // A configuration that is still unknown or relative is refused rather than guessed.
  if (config_file.empty() || config_file.front() != '/')
    return {"", "", "apache2", {}, configuration_not_told("apache2", host, port)};
  return {config_file, server_root, program, line.defines, ""};
}

ApacheServer::ApacheServer(ApacheSetup setup) : setup_(std::move(setup)) {
  // The configuration file's directory becomes the server root, which is also where envvars and
  // the product file are looked for.
  if (setup_.server_root.empty() && !setup_.config_file.empty())
    setup_.server_root = port::parent_directory(setup_.config_file);
}

std::vector<std::string> ApacheServer::with_envvars(std::vector<std::string> command) const {
  // sh receives the script, then sh as $0, the server root as $1, then the original command. The
  // script sources $1/envvars, shifts off the root and execs the command with the exported
  // variables. Example: {env} becomes /bin/sh -c <script> sh /etc/apache2 env.
  command.insert(command.begin(), {"/bin/sh", "-c", kEnvvarsShell, "sh", setup_.server_root});
  return command;
}

ApacheEnvironment ApacheServer::environment() const {
  ApacheEnvironment found;
  found.defines = setup_.defines;
  // env prints the whole process environment after envvars, so every variable it shows becomes a
  // variable of the reading. A failed run leaves the variables empty.
  port::CommandOutcome variables = port::run_command(with_envvars({"env"}));
  if (variables.started && variables.status == 0) {
    for (const std::string& line : output_lines(variables.output)) {
      std::size_t equals = line.find('=');
      if (equals != std::string::npos) found.variables[line.substr(0, equals)] = line.substr(equals + 1);
    }
  }
  // Only -l lines ending in .c are taken as static modules.
  port::CommandOutcome modules = port::run_command({setup_.program, "-l"});
  for (const std::string& line : output_lines(modules.output)) {
    std::string name(base::trimmed(line, base::kBlanks));
    if (name.size() > 2 && name.compare(name.size() - 2, 2, ".c") == 0) found.static_modules.insert(name);
  }
  port::CommandOutcome version = port::run_command({setup_.program, "-v"});
  // Example: Apache/2.4.62 (Unix) gives 2.4.62, because 7 is the length of Apache/. No match
  // leaves the version empty, so every <IfVersion> holds.
  std::size_t at = version.output.find("Apache/");
  if (at != std::string::npos) {
    at += 7;
    found.version = version.output.substr(at, version.output.find_first_not_of("0123456789.", at) - at);
  }
  return found;
}

// Each call runs env, -l and -v again and reads every file afresh.
std::optional<ApacheConfig> ApacheServer::read_config() const {
  if (!setup_.refused.empty()) return std::nullopt;
  return read_apache_config(setup_.config_file, setup_.server_root, environment());
}

// A refused setup or an unreadable configuration gives found false, with the refusal as the reason
// (empty when the files failed). Each root's third field is !cgi. Equal URL and directory pairs
// are kept once, the first in order.
RootReading ApacheServer::read_roots(bool cgi_bins_only) {
  RootReading reading;
  std::optional<ApacheConfig> config = read_config();
  if (!config) {
    reading.why_not_found = setup_.refused;
    return reading;
  }
  reading.found = true;
  // With no CGI module, runs_cgi is false for every mapping, so a cgi-bin reading ends with no
  // roots and this note.
  if (cgi_bins_only && !cgi_enabled(*config)) reading.cgi_not_enabled = kApacheCgiNotEnabled;
  for (const ApacheMapping& mapping : config->mappings) {
    bool cgi = runs_cgi(*config, mapping);
    Root root{without_trailing_slash(mapping.url), without_trailing_slash(mapping.directory), !cgi};
    bool seen = std::any_of(reading.roots.begin(), reading.roots.end(), [&](const Root& other) {
      return other.url == root.url && other.directory == root.directory;
    });
    if (!seen && (cgi || !cgi_bins_only)) reading.roots.push_back(root);
  }
  return reading;
}

RootReading ApacheServer::read_cgi_roots() { return read_roots(true); }
RootReading ApacheServer::read_alias_roots() { return read_roots(false); }

std::string ApacheServer::read_server_user() {
  std::optional<ApacheConfig> config = read_config();
  return config ? config->user : "";
}

RootWrite ApacheServer::write_section(const std::string& name, const std::string& body, bool append,
                                      const std::function<bool(const ApacheConfig&)>& in_effect) {
  // The check returns a reason in three cases: apache2 could not start (not started, or status
  // 127), apache2 -t failed (its output is given), or the reread configuration misses the change
  // according to in_effect. Otherwise it returns nothing.
  auto check = [&]() -> std::optional<std::string> {
    // -t runs after envvars, so ${...} in the files resolve as at a real start.
    port::CommandOutcome test =
        port::run_command(with_envvars({setup_.program, "-t", "-f", setup_.config_file, "-d", setup_.server_root}));
    if (!test.started || test.status == 127) return "apache2 cannot be run: " + setup_.program;
    if (test.status != 0) return "apache2 refuses the configuration: " + test.output;
    std::optional<ApacheConfig> after = read_config();
    if (!after || !in_effect(*after)) return "the configuration does not take in conf-enabled/*.conf";
    return std::nullopt;
  };
  ProductConfig product = product_config(setup_.server_root, kApacheProductFile);
  // append adds a new commented block; otherwise the section of that name is replaced. The reload
  // follows only a write that took and may set the outcome's note.
  RootWrite outcome = append ? add_to_product_config(product, "\n# " + name + "\n" + body, check)
                             : put_section_in_product_config(product, name, body, check);
  if (outcome.written) reload(outcome);
  return outcome;
}

RootWrite ApacheServer::add_cgi_root(const std::string& url, const std::string& directory) {
  // Refusals come first and write nothing: a refused setup, refuse_root's reason, a directory with
  // * or ?, an unreadable configuration, or no CGI module.
  if (!setup_.refused.empty()) return {false, false, setup_.refused};
  if (std::optional<std::string> refused = refuse_root(url, directory)) return {false, false, *refused};
  if (directory.find_first_of("*?") != std::string::npos)
    return {false, false, "the directory " + directory + " is refused"};
  std::optional<ApacheConfig> config = read_config();
  if (!config) return {false, false, "the configuration of apache2 cannot be read"};
  if (!cgi_enabled(*config)) return {false, false, std::string(kApacheCgiNotEnabled)};
  std::string key = without_trailing_slash(url);
  std::string target = without_trailing_slash(directory);
  // Example: /cgi-bin/ and /srv/shop/cgi/ give ScriptAlias "/cgi-bin/" "/srv/shop/cgi/" and
  // <Directory "/srv/shop/cgi"> granting access.
  std::string body = "ScriptAlias \"" + key + "/\" \"" + target +
                     "/\"\n"
                     "<Directory \"" +
                     target + "\">\n    Require all granted\n</Directory>\n";
  // The write counts only when the reread configuration maps the same URL to the same directory,
  // both compared without trailing slashes.
  return write_section("cgi-bin " + key, body, true, [&](const ApacheConfig& after) {
    return std::any_of(after.mappings.begin(), after.mappings.end(), [&](const ApacheMapping& m) {
      return without_trailing_slash(m.url) == key && without_trailing_slash(m.directory) == target;
    });
  });
}

// Unlike add_cgi_root, it writes without first reading the configuration or needing a CGI module.
RootWrite ApacheServer::add_alias_root(const std::string& url, const std::string& directory) {
  if (!setup_.refused.empty()) return {false, false, setup_.refused};
  if (std::optional<std::string> refused = refuse_root(url, directory)) return {false, false, *refused};
  if (directory.find_first_of("*?") != std::string::npos)
    return {false, false, "the directory " + directory + " is refused"};
  std::string key = without_trailing_slash(url);
  std::string target = without_trailing_slash(directory);
  // The shop's tables, with the customers' passwords, are never served.
  std::string body = "Alias \"" + key + "\" \"" + target +
                     "\"\n"
                     "<Directory \"" +
                     target +
                     "\">\n    Require all granted\n</Directory>\n"
                     "<DirectoryMatch \"^" +
                     literal_pattern(target) +
                     "/(.*/)?db/\">\n"
                     "    Require all denied\n</DirectoryMatch>\n";
  return write_section("alias " + key, body, true, [&](const ApacheConfig& after) {
    return std::any_of(after.mappings.begin(), after.mappings.end(), [&](const ApacheMapping& m) {
      return without_trailing_slash(m.url) == key && without_trailing_slash(m.directory) == target;
    });
  });
}

RootWrite ApacheServer::guard_shop(const ShopGuard& guard) {
  if (!setup_.refused.empty()) return {false, false, setup_.refused};
  if (std::optional<std::string> refused = refuse_guard(guard)) return {false, false, *refused};
  std::optional<ApacheConfig> config = read_config();
  if (!config) return {false, false, "the configuration of apache2 cannot be read"};
  std::vector<UrlMapping> mappings = url_mappings(*config);
  // Every spelling of the installation directory, and of the directories
  // that roots reach it through.
  std::vector<std::pair<std::string, bool>> directories{{without_trailing_slash(guard.install_dir), false}};
  for (const Reach& reach : reaches(mappings, guard.install_dir))
    directories.push_back({reach.directory, reach.inside_db});
  if (std::optional<std::string> resolved = port::resolved_path(guard.install_dir))
    directories.push_back({without_trailing_slash(*resolved), false});
  std::string body;
  std::vector<std::string> patterns;
  for (const auto& [directory, inside_db] : directories) {
    // A flagged spelling is denied whole, because its pattern ends in just /. The others deny only
    // their db directories, at any depth.
    std::string pattern = "^" + literal_pattern(directory) + (inside_db ? "/" : "/(.*/)?db/");
    // Spellings that give the same pattern are written once, for example the given and resolved
    // path of a directory reached through no link.
    if (std::find(patterns.begin(), patterns.end(), pattern) != patterns.end()) continue;
    patterns.push_back(pattern);
    body += "<DirectoryMatch \"" + pattern + "\">\n    Require all denied\n    Options -Indexes\n</DirectoryMatch>\n";
  }
  if (!guard.environment.empty()) {
    // mod_env is added only when missing and its directory is known. The load sits in <IfModule
    // !env_module>, so it is passed over when the module is loaded by the time the section is
    // read.
    if (!config->module_loaded("env_module") && !config->module_directory.empty())
      body += "<IfModule !env_module>\n    LoadModule env_module \"" + config->module_directory +
              "/mod_env.so\"\n</IfModule>\n";
    // Collects the program's URL plus every URL reaching its file through the mappings, each once.
    std::vector<std::string> urls{without_trailing_slash(guard.program_url)};
    if (std::optional<std::string> file = program_file(mappings, guard.program_url))
      for (const Reach& reach : reaches(mappings, *file))
        if (std::find(urls.begin(), urls.end(), reach.url) == urls.end()) urls.push_back(reach.url);
    for (const std::string& url : urls) {
      // Example: ^/cgi-bin/shop(/|$) matches /cgi-bin/shop and /cgi-bin/shop/x but not
      // /cgi-bin/shopx.
      body += "<LocationMatch \"^" + literal_pattern(url) + "(/|$)\">\n";
      for (const auto& [name, value] : guard.environment) body += "    SetEnv " + name + " \"" + value + "\"\n";
      body += "</LocationMatch>\n";
    }
  }
  // The guard replaces its earlier section by name. Any configuration that passes apache2 -t and
  // reads again is accepted.
  return write_section(guard_section_name(guard), body, false, [](const ApacheConfig&) { return true; });
}

ConfigSnapshot ApacheServer::save_config() {
  // A refused setup gives an empty snapshot.
  if (!setup_.refused.empty()) return {};
  return snapshot_product_config(product_config(setup_.server_root, kApacheProductFile));
}

RootWrite ApacheServer::restore_config(const ConfigSnapshot& snapshot) {
  RootWrite outcome;
  if (!setup_.refused.empty()) {
    outcome.note = setup_.refused;
    return outcome;
  }
  // A failure to put the file back leaves written false, with the reason as the note, and does not
  // reload.
  if (std::optional<std::string> failed =
          put_back_product_config(product_config(setup_.server_root, kApacheProductFile), snapshot)) {
    outcome.note = *failed;
    return outcome;
  }
  outcome.written = true;
  reload(outcome);
  return outcome;
}

void ApacheServer::reload(RootWrite& outcome) {
  std::optional<ApacheConfig> config = read_config();
  // atol gives 0 when the pid file is missing or unreadable, so no running process matches and the
  // reload is skipped.
  std::optional<std::string> pid_text =
      config && !config->pid_file.empty() ? port::read_whole_file(config->pid_file) : std::nullopt;
  long pid = pid_text ? std::atol(pid_text->c_str()) : 0;
  // For a bare name, find_last_of gives npos and npos + 1 wraps to 0, so apache2 stays whole;
  // /usr/sbin/apache2 becomes apache2.
  std::string program = setup_.program.substr(setup_.program.find_last_of('/') + 1);
  std::vector<port::RunningProcess> running = port::processes_of(program);
  bool is_server = std::any_of(running.begin(), running.end(),
                               [&](const port::RunningProcess& process) { return process.pid == pid; });
  if (!is_server) {
    outcome.note = "apache2 does not run from this configuration's pid file: it takes the change on when started";
    return;
  }
  // The error log goes along so graceful_reload can look for the resuming line in it.
  graceful_reload({"apache2", pid, config->error_log, "resuming normal operations"}, outcome);
}

}  // namespace installer
