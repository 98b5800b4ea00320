#include "installer/webserver/apache_server.h"

#include <algorithm>
#include <cstdlib>
#include <optional>

#include "installer/port/config_files.h"
#include "installer/port/run_command.h"
#include "installer/port/running_servers.h"
#include "installer/webserver/apache_config.h"
#include "installer/webserver/product_config.h"

namespace installer {
namespace {

// Sources envvars (when there is one) and runs the rest of the arguments.
constexpr const char* kEnvvarsShell =
    "APACHE_CONFDIR=\"$1\"; export APACHE_CONFDIR; "
    "if [ -f \"$1/envvars\" ]; then . \"$1/envvars\" >/dev/null 2>&1; fi; shift; exec \"$@\"";

bool at_or_below(const std::string& directory, const std::string& top) {
    std::string base = without_trailing_slash(top);
    std::string path = without_trailing_slash(directory);
    return path == base || (path.compare(0, base.size(), base) == 0 && (base == "/" || path[base.size()] == '/'));
}

bool runs_cgi(const ApacheConfig& config, const ApacheMapping& mapping) {
    if (mapping.kind == ApacheMapping::script_alias) return true;
    return std::any_of(config.exec_cgi_directories.begin(), config.exec_cgi_directories.end(),
                       [&](const std::string& top) { return at_or_below(mapping.directory, top); });
}

struct CommandLine {
    std::string config_file;
    std::string server_root;
};

CommandLine read_command_line(const std::vector<std::string>& arguments) {
    CommandLine line;
    for (std::size_t i = 1; i + 1 < arguments.size(); ++i) {
        if (arguments[i] == "-f") line.config_file = arguments[++i];
        else if (arguments[i] == "-d") line.server_root = arguments[++i];
    }
    return line;
}

constexpr std::string_view kHeader =
    "# Tradewell: the shop's directories. Written by the Tradewell setup program;\n"
    "# each root it adds is appended below.\n";

}  // namespace

ApacheSetup locate_apache_config(std::string_view option) {
    if (!option.empty()) return {std::string(option), "", "apache2"};
    for (const port::RunningProcess& process : port::processes_of("apache2")) {
        CommandLine line = read_command_line(process.arguments);
        if (!line.config_file.empty() && line.config_file.front() == '/') return {line.config_file, line.server_root};
    }
    return {std::string(kDebianApacheConfig), ""};
}

ApacheServer::ApacheServer(ApacheSetup setup) : setup_(std::move(setup)) {
    if (setup_.server_root.empty()) setup_.server_root = port::parent_directory(setup_.config_file);
}

std::vector<std::string> ApacheServer::with_envvars(std::vector<std::string> command) const {
    command.insert(command.begin(), {"/bin/sh", "-c", kEnvvarsShell, "sh", setup_.server_root});
    return command;
}

std::map<std::string, std::string> ApacheServer::variables() const {
    std::map<std::string, std::string> found;
    port::CommandOutcome environment = port::run_command(with_envvars({"env"}));
    if (!environment.started || environment.status != 0) return found;
    std::size_t at = 0;
    while (at < environment.output.size()) {
        std::size_t end = environment.output.find('\n', at);
        if (end == std::string::npos) end = environment.output.size();
        std::string line = environment.output.substr(at, end - at);
        std::size_t equals = line.find('=');
        if (equals != std::string::npos) found[line.substr(0, equals)] = line.substr(equals + 1);
        at = end + 1;
    }
    return found;
}

RootReading ApacheServer::read_roots(bool cgi_bins_only) {
    RootReading reading;
    std::optional<ApacheConfig> config = read_apache_config(setup_.config_file, setup_.server_root, variables());
    if (!config) return reading;
    reading.found = true;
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
    std::optional<ApacheConfig> config = read_apache_config(setup_.config_file, setup_.server_root, variables());
    return config ? config->user : "";
}

RootWrite ApacheServer::add_root(const std::string& url, const std::string& directory, bool cgi_bin) {
    if (std::optional<std::string> refused = refuse_root(url, directory)) return {false, false, *refused};
    std::string key = without_trailing_slash(url);
    std::string target = without_trailing_slash(directory);
    std::string addition = "\n# " + std::string(cgi_bin ? "cgi-bin " : "alias ") + key + "\n";
    if (cgi_bin) {
        addition += "ScriptAlias \"" + key + "/\" \"" + target + "/\"\n";
    } else {
        addition += "Alias \"" + key + "\" \"" + target + "\"\n";
    }
    addition += "<Directory \"" + target + "\">\n    Require all granted\n</Directory>\n";
    if (!cgi_bin) {
        // The shop's tables, with the customers' passwords, are never served.
        addition += "<DirectoryMatch \"^" + literal_pattern(target) + "/(.*/)?db/\">\n"
                    "    Require all denied\n</DirectoryMatch>\n";
    }
    auto check = [&]() -> std::optional<std::string> {
        port::CommandOutcome test =
            port::run_command(with_envvars({setup_.program, "-t", "-f", setup_.config_file, "-d", setup_.server_root}));
        if (!test.started || test.status == 127) return "apache2 cannot be run: " + setup_.program;
        if (test.status != 0) return "apache2 refuses the configuration: " + test.output;
        std::optional<ApacheConfig> after = read_apache_config(setup_.config_file, setup_.server_root, variables());
        bool in_effect = after && std::any_of(after->mappings.begin(), after->mappings.end(), [&](const ApacheMapping& m) {
                             return without_trailing_slash(m.url) == key && without_trailing_slash(m.directory) == target;
                         });
        if (!in_effect) return "the configuration does not take in conf-enabled/*.conf";
        return std::nullopt;
    };
    RootWrite outcome = add_to_product_config(product_config(setup_.server_root, kApacheProductFile), kHeader,
                                              addition, check);
    if (outcome.written) reload(outcome);
    return outcome;
}

RootWrite ApacheServer::add_cgi_root(const std::string& url, const std::string& directory) {
    return add_root(url, directory, true);
}

RootWrite ApacheServer::add_alias_root(const std::string& url, const std::string& directory) {
    return add_root(url, directory, false);
}

void ApacheServer::reload(RootWrite& outcome) {
    if (port::service_manager_running() &&
        port::run_command({"systemctl", "is-active", "--quiet", "apache2"}).status == 0) {
        outcome.reloaded = port::run_command({"systemctl", "reload", "apache2"}).status == 0;
        if (!outcome.reloaded) outcome.note = "systemctl reload apache2 failed: restart apache2";
        return;
    }
    std::optional<ApacheConfig> config = read_apache_config(setup_.config_file, setup_.server_root, variables());
    std::optional<std::string> pid_text =
        config && !config->pid_file.empty() ? port::read_whole_file(config->pid_file) : std::nullopt;
    long pid = pid_text ? std::atol(pid_text->c_str()) : 0;
    std::string program = setup_.program.substr(setup_.program.find_last_of('/') + 1);
    std::vector<port::RunningProcess> running = port::processes_of(program);
    bool is_server = std::any_of(running.begin(), running.end(),
                                 [&](const port::RunningProcess& process) { return process.pid == pid; });
    if (is_server && port::ask_graceful_restart(pid)) {
        outcome.reloaded = true;
    } else {
        outcome.note = "apache2 does not run from this configuration's pid file: it takes the new root on when started";
    }
}

}  // namespace installer

namespace installer {

RootWrite ApacheServer::guard_shop(const ShopGuard&) { return {false, false, "the shop's guard is not written yet"}; }

ConfigSnapshot ApacheServer::save_config() {
    return snapshot_product_config(product_config(setup_.server_root, kApacheProductFile));
}

RootWrite ApacheServer::restore_config(const ConfigSnapshot& snapshot) {
    RootWrite outcome;
    if (std::optional<std::string> failed =
            put_back_product_config(product_config(setup_.server_root, kApacheProductFile), snapshot)) {
        outcome.note = *failed;
        return outcome;
    }
    outcome.written = true;
    reload(outcome);
    return outcome;
}

}  // namespace installer
