/*
 * Drives a lighttpd server through the settings its own dump (`-p -f`) prints, parsed into
 * LighttpdSetting records. Each reading of roots, CGI status or user takes a fresh dump, and
 * nothing is cached between calls. A write builds lighttpd configuration text and hands it to the
 * product file helpers, together with a check that runs `lighttpd -tt` and then a second dump.
 * Only a write that passes its check is followed by a reload. A setup whose `refused` text is set
 * makes every dump fail, so readings report found false and writes return that text before
 * touching any file.
 */
#include "installer/webserver/lighttpd_server.h"

#include <algorithm>
#include <optional>
#include <vector>

#include "installer/port/config_files.h"
#include "installer/port/run_command.h"
#include "installer/port/running_servers.h"
#include "installer/webserver/graceful_reload.h"
#include "installer/webserver/lighttpd_config.h"
#include "installer/webserver/product_config.h"
#include "installer/webserver/server_search.h"
#include "installer/webserver/shop_guard.h"

namespace installer {
namespace {

using Settings = std::vector<LighttpdSetting>;

// The configuration file of a lighttpd command line (getopt letters of
// lighttpd; f, m and i take a value).
std::string config_file_of(const std::vector<std::string>& arguments) {
  // Index 0 is the program itself. Scanning stops at the first argument that is not an option
  // cluster (shorter than two characters or not starting with "-") or at "--", as getopt does.
  // Example: {"lighttpd", "-D", "-f", "/etc/l.conf"} skips the "D" cluster, meets "-f" and takes
  // the next argument, "/etc/l.conf".
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument.size() < 2 || argument[0] != '-' || argument == "--") break;
    // The letters of one cluster are read in turn, so "-Df/x" yields "/x" from the rest of the
    // same argument.
    for (std::size_t at = 1; at < argument.size(); ++at) {
      char option = argument[at];
      if (option != 'f' && option != 'm' && option != 'i') continue;
      // The value is the rest of the cluster, else the next argument, else empty when the line
      // ends. The ++i consumes that next argument, so it is never read as an option.
      std::string value = at + 1 < argument.size()   ? argument.substr(at + 1)
                          : i + 1 < arguments.size() ? arguments[++i]
                                                     : "";
      if (option == 'f') return value;
      // An m or i value ends the cluster, and scanning resumes with the following argument.
      break;
    }
  }
  // Empty means no -f was found, which locate_lighttpd treats as a configuration not told.
  return "";
}

// Only a setting outside every conditional block counts as global, and the first one in dump order
// wins.
const LighttpdSetting* global(const Settings& settings, std::string_view name) {
  for (const LighttpdSetting& setting : settings)
    if (setting.conditions.empty() && setting.name == name) return &setting;
  return nullptr;
}

// True when the global server.modules list holds an entry whose value is exactly the module name;
// a module listed only inside a block does not count.
bool module_loaded(const Settings& settings, std::string_view module) {
  const LighttpdSetting* modules = global(settings, "server.modules");
  if (!modules) return false;
  return std::any_of(modules->entries.begin(), modules->entries.end(),
                     [&](const LighttpdEntry& entry) { return entry.value == module; });
}

bool ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The request of the program below a root's URL.
std::string program_request(const std::string& url) {
  // A root's URL gains one slash when it lacks one: "/cgi-bin" gives "/cgi-bin/" followed by
  // kProgramName, and "" gives "/" followed by it.
  return (url.empty() || url.back() != '/' ? url + "/" : url) + std::string(kProgramName);
}

// A setting with no conditions is in effect for every path; otherwise every one of its conditions
// must match, as url_meets judges.
bool in_effect_for(const LighttpdSetting& setting, const std::string& path) {
  return std::all_of(setting.conditions.begin(), setting.conditions.end(),
                     [&](const LighttpdCondition& condition) { return url_meets(condition, path); });
}

bool cgi_runs(const Settings& settings, const std::string& url) {
  // Without mod_cgi nothing counts as running CGI, whatever cgi.assign says.
  if (!module_loaded(settings, "mod_cgi")) return false;
  std::string path = program_request(url);
  for (const LighttpdSetting& setting : settings) {
    if (setting.name != "cgi.assign" || !in_effect_for(setting, path)) continue;
    // An entry's key is an extension that the program's name must end with. The empty key matches
    // any name, so `"" => ""` makes every file CGI.
    if (std::any_of(setting.entries.begin(), setting.entries.end(),
                    [](const LighttpdEntry& entry) { return ends_with(kProgramName, entry.key); }))
      return true;
  }
  return false;
}

std::optional<Settings> dump(const LighttpdSetup& setup) {
  // A refused setup never runs lighttpd. A failed start or a non-zero exit status also yields no
  // settings.
  if (!setup.refused.empty()) return std::nullopt;
  port::CommandOutcome outcome = port::run_command({setup.program, "-p", "-f", setup.config_file});
  if (!outcome.started || outcome.status != 0) return std::nullopt;
  return parse_lighttpd_dump(outcome.output);
}

void add_mapping(std::vector<UrlMapping>& found, UrlMapping mapping) {
  // Keeps only the first copy of a URL and directory pair, so a root named in several blocks is
  // listed once.
  if (std::none_of(found.begin(), found.end(), [&](const UrlMapping& other) {
        return other.url == mapping.url && other.directory == mapping.directory;
      }))
    found.push_back(std::move(mapping));
}

// The roots a request meets: the global document root, then every alias in
// effect for a request below it.
std::vector<UrlMapping> served_mappings(const Settings& settings) {
  // The document root comes first under "/", then the aliases in dump order. An alias counts only
  // when its block is in effect for the program's request below it, so conditional aliases
  // elsewhere are left out.
  std::vector<UrlMapping> found;
  if (const LighttpdSetting* root = global(settings, "server.document-root")) found.push_back({"/", root->text});
  for (const LighttpdSetting& setting : settings) {
    if (setting.name != "alias.url") continue;
    for (const LighttpdEntry& entry : setting.entries)
      if (in_effect_for(setting, program_request(entry.key))) add_mapping(found, {entry.key, entry.value});
  }
  return found;
}

// Every document root and alias of the configuration, in any block.
std::vector<UrlMapping> every_mapping(const Settings& settings) {
  // Unlike served_mappings, conditions are ignored here: the guard and the write checks need every
  // URL that could reach a directory, whatever block it stands in.
  std::vector<UrlMapping> found;
  for (const LighttpdSetting& setting : settings) {
    if (setting.name == "server.document-root") add_mapping(found, {"/", setting.text});
    if (setting.name == "alias.url")
      for (const LighttpdEntry& entry : setting.entries) add_mapping(found, {entry.key, entry.value});
  }
  return found;
}

std::string modules_line(const Settings& settings, std::initializer_list<std::string_view> needed) {
  // Example: with mod_alias loaded and mod_cgi missing, needed {mod_alias, mod_cgi} gives
  // `server.modules += ( "mod_cgi" )\n`. When all are loaded the result is empty and nothing is
  // added.
  std::string missing;
  for (std::string_view module : needed)
    if (!module_loaded(settings, module)) missing += (missing.empty() ? "\"" : ", \"") + std::string(module) + "\"";
  return missing.empty() ? "" : "server.modules += ( " + missing + " )\n";
}

bool has_condition(const Settings& settings, const std::string& pattern) {
  // Searches the conditions of every setting, in any block, for one whose pattern is exactly this
  // text; the guard's check uses this to find each written block in the new dump.
  return std::any_of(settings.begin(), settings.end(), [&](const LighttpdSetting& setting) {
    return std::any_of(setting.conditions.begin(), setting.conditions.end(),
                       [&](const LighttpdCondition& condition) { return condition.pattern == pattern; });
  });
}

// The guard's text and the URL patterns the dump must show afterwards.
struct GuardText {
  std::string body;
  std::vector<std::string> patterns;
};

GuardText guard_text(const Settings& settings, const ShopGuard& guard) {
  GuardText text;
  // Listed whether loaded or not: the section replaces itself on a second
  // run, and lighttpd takes a module named twice once.
  text.body = "server.modules += ( \"mod_access\", \"mod_setenv\" )\n";
  // All mappings are used, not only the served ones, so a db directory that is reachable through
  // any block is refused.
  std::vector<UrlMapping> mappings = every_mapping(settings);
  for (const Reach& reach : reaches(mappings, guard.install_dir)) {
    // Written unlike a new alias's own refusal of db/: lighttpd merges
    // blocks of one condition, and would then find url.access-deny twice.
    std::string pattern = "^" + literal_pattern(reach.url) + (reach.inside_db ? "(/|$)" : "(/.*)?/db(/|$)");
    // Two reaches with the same URL would give the same pattern, so it is written once.
    if (std::find(text.patterns.begin(), text.patterns.end(), pattern) != text.patterns.end()) continue;
    text.patterns.push_back(pattern);
    text.body += "$HTTP[\"url\"] =~ \"" + pattern + "\" {\n    url.access-deny = ( \"\" )\n}\n";
  }
  // Without environment variables, only the deny blocks are written.
  if (guard.environment.empty()) return text;
  std::string variables;
  for (const auto& [name, value] : guard.environment)
    variables += std::string(variables.empty() ? "" : ",\n") + "        \"" + name + "\" => \"" + value + "\"";
  // The program's own URL comes first, without its trailing slash, followed by every other URL
  // that reaches the same file through the mappings, each listed once.
  std::vector<std::string> urls{without_trailing_slash(guard.program_url)};
  if (std::optional<std::string> file = program_file(mappings, guard.program_url))
    for (const Reach& reach : reaches(mappings, *file))
      if (std::find(urls.begin(), urls.end(), reach.url) == urls.end()) urls.push_back(reach.url);
  for (const std::string& url : urls) {
    // "(/|$)" matches the URL itself and any path below it, but not a longer name. Example:
    // "^/cgi-bin/p(/|$)" matches "/cgi-bin/p" and "/cgi-bin/p/x", but not "/cgi-bin/px".
    std::string pattern = "^" + literal_pattern(url) + "(/|$)";
    text.patterns.push_back(pattern);
    text.body +=
        "$HTTP[\"url\"] =~ \"" + pattern + "\" {\n    setenv.add-environment += (\n" + variables + "\n    )\n}\n";
  }
  return text;
}

}  // namespace

LighttpdSetup locate_lighttpd(std::string_view option, const std::string& host, int port) {
  // A configuration named by the caller is taken as given, with no search and no check that its
  // path is absolute.
  if (!option.empty()) return {std::string(option)};
  ServerSearch search = search_server("lighttpd", host, port);
  // When nothing listens there, the search's reason becomes `refused` and the configuration path
  // is left empty.
  if (!search.process) return {"", "lighttpd", search.refused};
  std::string config_file = config_file_of(search.process->arguments);
  // A missing or relative -f path is not resolved; instead, the setup is refused with a request
  // for the configuration file.
  if (config_file.empty() || config_file.front() != '/')
    return {"", "lighttpd", configuration_not_told("lighttpd", host, port)};
  return {config_file};
}

LighttpdServer::LighttpdServer(LighttpdSetup setup) : setup_(std::move(setup)) {}

RootReading LighttpdServer::read_roots(bool cgi_bins_only) {
  RootReading reading;
  // One dump serves the whole reading, so every root and every CGI judgement comes from the same
  // settings.
  std::optional<Settings> settings = dump(setup_);
  if (!settings) {
    reading.why_not_found = setup_.refused;
    return reading;
  }
  reading.found = true;
  // The reading still counts as found; the note tells the caller why no cgi-bin is listed.
  if (cgi_bins_only && !module_loaded(*settings, "mod_cgi")) reading.cgi_not_enabled = kLighttpdCgiNotEnabled;
  for (const UrlMapping& mapping : served_mappings(*settings)) {
    bool cgi = cgi_runs(*settings, mapping.url);
    if (cgi_bins_only && !cgi) continue;
    // A root is usable for the shop's files only where CGI does not run. Both the URL and the
    // directory lose a trailing slash, except "/" itself.
    reading.roots.push_back({without_trailing_slash(mapping.url), without_trailing_slash(mapping.directory), !cgi});
  }
  return reading;
}

RootReading LighttpdServer::read_cgi_roots() { return read_roots(true); }
RootReading LighttpdServer::read_alias_roots() { return read_roots(false); }

std::string LighttpdServer::read_server_user() {
  std::optional<Settings> settings = dump(setup_);
  const LighttpdSetting* user = settings ? global(*settings, "server.username") : nullptr;
  // Falls back to "www-data" when the dump fails or when server.username is unset or empty.
  return user && !user->text.empty() ? user->text : "www-data";
}

RootWrite LighttpdServer::add_root(const std::string& url, const std::string& directory, bool cgi_bin) {
  // Refusals come before any dump or file access, so refused names never reach the configuration
  // text.
  if (!setup_.refused.empty()) return {false, false, setup_.refused};
  if (std::optional<std::string> refused = refuse_root(url, directory)) return {false, false, *refused};
  std::optional<Settings> settings = dump(setup_);
  if (!settings) return {false, false, "the configuration of lighttpd cannot be read"};
  // Both sides end in exactly one slash, so "/shop" and "/shop/" both give "/shop/". This way the
  // written alias and the check below compare the same strings.
  std::string key = without_trailing_slash(url) + "/";
  std::string target = without_trailing_slash(directory) + "/";
  // The comment line names the root, so the product file shows what each addition is for.
  std::string addition = "\n# " + std::string(cgi_bin ? "cgi-bin " : "alias ") + key + "\n";
  if (cgi_bin) {
    addition += modules_line(*settings, {"mod_alias", "mod_cgi"});
    addition += "alias.url += ( \"" + key + "\" => \"" + target + "\" )\n";
    // The block covers every URL that starts with the key; its empty extension makes every file
    // there CGI, which is the same test cgi_runs applies.
    addition += "$HTTP[\"url\"] =^ \"" + key + "\" {\n    cgi.assign = ( \"\" => \"\" )\n}\n";
  } else {
    // A plain alias needs mod_access for the url.access-deny block. That block refuses any path
    // below the key with a db component, e.g. "/shop/db" and "/shop/a/db/t" for the key "/shop/".
    addition += modules_line(*settings, {"mod_alias", "mod_access"});
    addition += "alias.url += ( \"" + key + "\" => \"" + target + "\" )\n";
    // The shop's tables, with the customers' passwords, are never served.
    addition += "$HTTP[\"url\"] =~ \"^" + literal_pattern(key) +
                "(.*/)?db(/|$)\" {\n"
                "    url.access-deny = ( \"\" )\n}\n";
  }
  // The check runs after the product file is written and enabled, and any returned text makes the
  // write roll back. First `-tt` must accept the whole configuration; then a fresh dump must show
  // the exact key and target pair, which fails when the main file does not take in the enabled
  // directory.
  auto check = [&]() -> std::optional<std::string> {
    port::CommandOutcome test = port::run_command({setup_.program, "-tt", "-f", setup_.config_file});
    if (!test.started) return "lighttpd cannot be run: " + setup_.program;
    if (test.status != 0) return "lighttpd refuses the configuration: " + test.output;
    std::optional<Settings> after = dump(setup_);
    std::vector<UrlMapping> now = after ? every_mapping(*after) : std::vector<UrlMapping>{};
    bool in_effect =
        std::any_of(now.begin(), now.end(), [&](const UrlMapping& m) { return m.url == key && m.directory == target; });
    if (!in_effect) return "the configuration does not take in conf-enabled/*.conf";
    return std::nullopt;
  };
  // The conf-available and conf-enabled directories are taken to sit beside the main configuration
  // file.
  std::string config_directory = port::parent_directory(setup_.config_file);
  RootWrite outcome = add_to_product_config(product_config(config_directory, kLighttpdProductFile), addition, check);
  // A reload follows only a write that passed its check, and the reload records its result in the
  // same outcome.
  if (outcome.written) reload(outcome);
  return outcome;
}

RootWrite LighttpdServer::add_cgi_root(const std::string& url, const std::string& directory) {
  return add_root(url, directory, true);
}

RootWrite LighttpdServer::add_alias_root(const std::string& url, const std::string& directory) {
  return add_root(url, directory, false);
}

RootWrite LighttpdServer::guard_shop(const ShopGuard& guard) {
  if (!setup_.refused.empty()) return {false, false, setup_.refused};
  // The order is the same as in add_root: refusal first, then one dump, from which the guard text
  // is built.
  if (std::optional<std::string> refused = refuse_guard(guard)) return {false, false, *refused};
  std::optional<Settings> settings = dump(setup_);
  if (!settings) return {false, false, "the configuration of lighttpd cannot be read"};
  GuardText text = guard_text(*settings, guard);
  auto check = [&]() -> std::optional<std::string> {
    port::CommandOutcome test = port::run_command({setup_.program, "-tt", "-f", setup_.config_file});
    if (!test.started) return "lighttpd cannot be run: " + setup_.program;
    if (test.status != 0) return "lighttpd refuses the configuration: " + test.output;
    std::optional<Settings> after = dump(setup_);
    // Every pattern of the guard, deny and environment blocks alike, must appear as a condition in
    // the new dump.
    for (const std::string& pattern : text.patterns)
      if (!after || !has_condition(*after, pattern)) return "the configuration does not take in conf-enabled/*.conf";
    return std::nullopt;
  };
  std::string config_directory = port::parent_directory(setup_.config_file);
  // The guard lives in a named section, so a second run replaces its earlier text instead of
  // adding a copy.
  RootWrite outcome = put_section_in_product_config(product_config(config_directory, kLighttpdProductFile),
                                                    guard_section_name(guard), text.body, check);
  if (outcome.written) reload(outcome);
  return outcome;
}

ConfigSnapshot LighttpdServer::save_config() {
  // A refused setup yields an empty snapshot.
  if (!setup_.refused.empty()) return {};
  return snapshot_product_config(product_config(port::parent_directory(setup_.config_file), kLighttpdProductFile));
}

RootWrite LighttpdServer::restore_config(const ConfigSnapshot& snapshot) {
  RootWrite outcome;
  if (!setup_.refused.empty()) {
    outcome.note = setup_.refused;
    return outcome;
  }
  // A failure to put back the file or the link becomes the note, with written left false.
  // Otherwise the restored configuration is reloaded like any write.
  if (std::optional<std::string> failed = put_back_product_config(
          product_config(port::parent_directory(setup_.config_file), kLighttpdProductFile), snapshot)) {
    outcome.note = *failed;
    return outcome;
  }
  outcome.written = true;
  reload(outcome);
  return outcome;
}

void LighttpdServer::reload(RootWrite& outcome) {
  // Only the base name is matched against processes: "/usr/sbin/lighttpd" gives "lighttpd". A
  // program without "/" is kept whole, because npos + 1 wraps to 0.
  std::string program = setup_.program.substr(setup_.program.find_last_of('/') + 1);
  std::vector<port::RunningProcess> processes = port::processes_of(program);
  std::optional<Settings> settings = dump(setup_);
  // The error log path is passed to graceful_reload; it is empty when no global server.errorlog is
  // set.
  const LighttpdSetting* error_log = settings ? global(*settings, "server.errorlog") : nullptr;
  bool running = false;
  for (const port::RunningProcess& process : processes) {
    std::string config_file = config_file_of(process.arguments);
    // Processes whose -f does not name this configuration, as port::same_file judges, are left
    // alone.
    if (config_file.empty() || !port::same_file(config_file, setup_.config_file)) continue;
    // Workers carry their server's arguments; only the server is told.
    if (std::any_of(processes.begin(), processes.end(),
                    [&](const port::RunningProcess& other) { return other.pid == process.parent_pid; }))
      continue;
    running = true;
    if (config_file.front() != '/') {
      outcome.note = "lighttpd runs with the relative configuration path " + config_file +
                     " and would not find it again: restart it to take the change on";
      return;
    }
    graceful_reload({"lighttpd", process.pid, error_log ? error_log->text : "", "server started"}, outcome);
    // A failed reload ends the loop, and its note stays in the outcome for the caller.
    if (!outcome.reloaded) return;
  }
  // A server that is not running is no failure: written stays as it was, and only the note is set.
  if (!running) outcome.note = "lighttpd does not run with this configuration: it takes the change on when started";
}

}  // namespace installer
