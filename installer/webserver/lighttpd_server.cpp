#include "installer/webserver/lighttpd_server.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "installer/port/config_files.h"
#include "installer/port/run_command.h"
#include "installer/port/running_servers.h"
#include "installer/webserver/lighttpd_config.h"
#include "installer/webserver/product_config.h"

namespace installer {
namespace {

using Settings = std::vector<LighttpdSetting>;

// What a lighttpd command line says: its configuration file and whether it
// stays in the foreground (getopt letters of lighttpd; f, m and i take a value).
struct LighttpdCommandLine {
    std::string config_file;
    bool foreground = false;
};

LighttpdCommandLine read_command_line(const std::vector<std::string>& arguments) {
    LighttpdCommandLine line;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '-' || argument == "--") break;
        for (std::size_t at = 1; at < argument.size(); ++at) {
            char option = argument[at];
            if (option == 'D') line.foreground = true;
            if (option != 'f' && option != 'm' && option != 'i') continue;
            std::string value = at + 1 < argument.size() ? argument.substr(at + 1)
                                : i + 1 < arguments.size() ? arguments[++i] : "";
            if (option == 'f') line.config_file = value;
            break;
        }
    }
    return line;
}

std::string program_base_name(const std::string& program) { return program.substr(program.find_last_of('/') + 1); }

const LighttpdSetting* global(const Settings& settings, std::string_view name) {
    for (const LighttpdSetting& setting : settings)
        if (setting.conditions.empty() && setting.name == name) return &setting;
    return nullptr;
}

bool module_loaded(const Settings& settings, std::string_view module) {
    const LighttpdSetting* modules = global(settings, "server.modules");
    if (!modules) return false;
    return std::any_of(modules->entries.begin(), modules->entries.end(),
                       [&](const LighttpdEntry& entry) { return entry.value == module; });
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool cgi_runs(const Settings& settings, const std::string& url) {
    if (!module_loaded(settings, "mod_cgi")) return false;
    std::string path = (url.empty() || url.back() != '/' ? url + "/" : url) + std::string(kProgramName);
    for (const LighttpdSetting& setting : settings) {
        if (setting.name != "cgi.assign") continue;
        bool in_effect = std::all_of(setting.conditions.begin(), setting.conditions.end(),
                                     [&](const LighttpdCondition& condition) { return url_meets(condition, path); });
        bool assigns = std::any_of(setting.entries.begin(), setting.entries.end(),
                                   [](const LighttpdEntry& entry) { return ends_with(kProgramName, entry.key); });
        if (in_effect && assigns) return true;
    }
    return false;
}

std::optional<Settings> dump(const LighttpdSetup& setup) {
    port::CommandOutcome outcome = port::run_command({setup.program, "-p", "-f", setup.config_file});
    if (!outcome.started || outcome.status != 0) return std::nullopt;
    return parse_lighttpd_dump(outcome.output);
}

struct Mapping {
    std::string url;
    std::string directory;
};

std::vector<Mapping> mappings(const Settings& settings) {
    std::vector<Mapping> found;
    if (const LighttpdSetting* root = global(settings, "server.document-root")) found.push_back({"/", root->text});
    if (const LighttpdSetting* aliases = global(settings, "alias.url"))
        for (const LighttpdEntry& entry : aliases->entries) found.push_back({entry.key, entry.value});
    return found;
}

std::string modules_line(const Settings& settings, std::initializer_list<std::string_view> needed) {
    std::string missing;
    for (std::string_view module : needed)
        if (!module_loaded(settings, module)) missing += (missing.empty() ? "\"" : ", \"") + std::string(module) + "\"";
    return missing.empty() ? "" : "server.modules += ( " + missing + " )\n";
}

constexpr std::string_view kHeader =
    "# Tradewell: the shop's directories. Written by the Tradewell setup program;\n"
    "# each root it adds is appended below.\n";

}  // namespace

std::string locate_lighttpd_config(std::string_view option) {
    if (!option.empty()) return std::string(option);
    for (const port::RunningProcess& process : port::processes_of("lighttpd")) {
        LighttpdCommandLine line = read_command_line(process.arguments);
        if (!line.config_file.empty() && line.config_file.front() == '/') return line.config_file;
    }
    return std::string(kDebianLighttpdConfig);
}

LighttpdServer::LighttpdServer(LighttpdSetup setup) : setup_(std::move(setup)) {}

RootReading LighttpdServer::read_roots(bool cgi_bins_only) {
    RootReading reading;
    std::optional<Settings> settings = dump(setup_);
    if (!settings) return reading;
    reading.found = true;
    for (const Mapping& mapping : mappings(*settings)) {
        bool cgi = cgi_runs(*settings, mapping.url);
        if (cgi_bins_only && !cgi) continue;
        reading.roots.push_back(
            {without_trailing_slash(mapping.url), without_trailing_slash(mapping.directory), !cgi});
    }
    return reading;
}

RootReading LighttpdServer::read_cgi_roots() { return read_roots(true); }
RootReading LighttpdServer::read_alias_roots() { return read_roots(false); }

std::string LighttpdServer::read_server_user() {
    std::optional<Settings> settings = dump(setup_);
    const LighttpdSetting* user = settings ? global(*settings, "server.username") : nullptr;
    return user && !user->text.empty() ? user->text : "www-data";
}

RootWrite LighttpdServer::add_root(const std::string& url, const std::string& directory, bool cgi_bin) {
    if (std::optional<std::string> refused = refuse_root(url, directory)) return {false, false, *refused};
    std::optional<Settings> settings = dump(setup_);
    if (!settings) return {false, false, "the configuration of lighttpd cannot be read"};
    std::string key = without_trailing_slash(url) + "/";
    std::string target = without_trailing_slash(directory) + "/";
    std::string addition = "\n# " + std::string(cgi_bin ? "cgi-bin " : "alias ") + key + "\n";
    if (cgi_bin) {
        addition += modules_line(*settings, {"mod_alias", "mod_cgi"});
        addition += "alias.url += ( \"" + key + "\" => \"" + target + "\" )\n";
        addition += "$HTTP[\"url\"] =^ \"" + key + "\" {\n    cgi.assign = ( \"\" => \"\" )\n}\n";
    } else {
        addition += modules_line(*settings, {"mod_alias", "mod_access"});
        addition += "alias.url += ( \"" + key + "\" => \"" + target + "\" )\n";
        // The shop's tables, with the customers' passwords, are never served.
        addition += "$HTTP[\"url\"] =~ \"^" + literal_pattern(key) + "(.*/)?db(/|$)\" {\n"
                    "    url.access-deny = ( \"\" )\n}\n";
    }
    auto check = [&]() -> std::optional<std::string> {
        port::CommandOutcome test = port::run_command({setup_.program, "-tt", "-f", setup_.config_file});
        if (!test.started) return "lighttpd cannot be run: " + setup_.program;
        if (test.status != 0) return "lighttpd refuses the configuration: " + test.output;
        std::optional<Settings> after = dump(setup_);
        std::vector<Mapping> now = after ? mappings(*after) : std::vector<Mapping>{};
        bool in_effect = std::any_of(now.begin(), now.end(),
                                     [&](const Mapping& m) { return m.url == key && m.directory == target; });
        if (!in_effect) return "the configuration does not take in conf-enabled/*.conf";
        return std::nullopt;
    };
    std::string config_directory = port::parent_directory(setup_.config_file);
    RootWrite outcome = add_to_product_config(product_config(config_directory, kLighttpdProductFile), kHeader,
                                              addition, check);
    if (outcome.written) reload(outcome);
    return outcome;
}

RootWrite LighttpdServer::add_cgi_root(const std::string& url, const std::string& directory) {
    return add_root(url, directory, true);
}

RootWrite LighttpdServer::add_alias_root(const std::string& url, const std::string& directory) {
    return add_root(url, directory, false);
}

void LighttpdServer::reload(RootWrite& outcome) {
    if (port::service_manager_running() &&
        port::run_command({"systemctl", "is-active", "--quiet", "lighttpd"}).status == 0) {
        outcome.reloaded = port::run_command({"systemctl", "reload", "lighttpd"}).status == 0;
        if (!outcome.reloaded) outcome.note = "systemctl reload lighttpd failed: restart lighttpd";
        return;
    }
    bool running = false;
    std::vector<port::RunningProcess> processes = port::processes_of(program_base_name(setup_.program));
    for (const port::RunningProcess& process : processes) {
        LighttpdCommandLine line = read_command_line(process.arguments);
        if (line.config_file.empty() || !port::same_file(line.config_file, setup_.config_file)) continue;
        // Workers carry their server's arguments; only the server is told.
        bool worker = std::any_of(processes.begin(), processes.end(),
                                  [&](const port::RunningProcess& other) { return other.pid == process.parent_pid; });
        if (worker) continue;
        running = true;
        if (line.foreground && port::ask_graceful_restart(process.pid)) {
            outcome.reloaded = true;
        } else {
            outcome.note = "lighttpd runs as a daemon here: restart it to take on the new root";
        }
    }
    if (!running) outcome.note = "lighttpd does not run with this configuration: it takes the new root on when started";
}

}  // namespace installer

namespace installer {

RootWrite LighttpdServer::guard_shop(const ShopGuard&) { return {false, false, "the shop's guard is not written yet"}; }

ConfigSnapshot LighttpdServer::save_config() {
    return snapshot_product_config(product_config(port::parent_directory(setup_.config_file), kLighttpdProductFile));
}

RootWrite LighttpdServer::restore_config(const ConfigSnapshot& snapshot) {
    RootWrite outcome;
    if (std::optional<std::string> failed = put_back_product_config(
            product_config(port::parent_directory(setup_.config_file), kLighttpdProductFile), snapshot)) {
        outcome.note = *failed;
        return outcome;
    }
    outcome.written = true;
    reload(outcome);
    return outcome;
}

}  // namespace installer
