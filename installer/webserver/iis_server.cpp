/*
 * Reads and writes IIS virtual roots held as string values in a registry store file, and
 * classifies each root by the access flags at the end of its data. Each edition picks one row of
 * kRules, which decides both how existing flags are judged and which flags new roots get. Every
 * reading goes through for_each_root, which opens the key afresh, and every write goes through
 * add_root. The shop guard combines both: it lists the named roots, finds the db directories below
 * the installation, and writes a no-access root for each pair. save_config and restore_config copy
 * the whole store file, so a guard can be undone by writing the snapshot back.
 */
#include "installer/webserver/iis_server.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include "installer/port/config_files.h"
#include "installer/port/registry_store.h"
#include "installer/webserver/product_config.h"
#include "installer/webserver/shop_guard.h"

namespace installer {
namespace {

namespace reg = installer::port;

// A flag rule holds when the data ends in one of `last_three` or its last
// character is one of `last_one`.
struct FlagRule {
  // Endings compared with the data's last three characters; an empty list leaves only the
  // last-character test.
  std::initializer_list<std::string_view> last_three;
  // Characters any of which may end the data; an empty view matches nothing, since find on it
  // answers npos.
  std::string_view last_one;
};

// One row per edition: how existing roots are recognised as cgi-bin or as usable alias, and the
// flag texts written after ",," for new ones.
struct EditionRules {
  IisEdition edition;
  FlagRule cgi_bin;
  FlagRule usable_alias;
  std::string_view new_cgi_flags;
  std::string_view new_alias_flags;
};

// Example: full 4.0 data "d,,205" is a cgi-bin ("205" is an ending) but no usable alias ('5' is
// neither "207" nor in "3"), while personal 4.0 and 2.0/3.0 accept it as both through the
// last-character sets "45" and "15".
const std::array<EditionRules, 3> kRules{{
    {IisEdition::version_4_full, {{"204", "205", "206", "207"}, ""}, {{"207"}, "3"}, "205", "3"},
    {IisEdition::version_4_personal, {{"204", "205"}, "45"}, {{"201", "205"}, "15"}, "5", "1"},
    {IisEdition::version_2_or_3, {{}, "45"}, {{}, "15"}, "5", "1"},
}};

// An edition with no row falls back to the last row, the 2.0/3.0 rules.
const EditionRules& rules_for(IisEdition edition) {
  for (const EditionRules& rules : kRules)
    if (rules.edition == edition) return rules;
  return kRules.back();
}

// Data of two characters or less carries no flags, and the check also keeps the three-character
// substr from starting before the data. Example: "d,," passes the size check, but neither its
// ending "d,," nor its last character ',' matches any rule.
bool flags_match(const FlagRule& rule, std::string_view data) {
  if (data.size() <= 2) return false;
  for (std::string_view ending : rule.last_three)
    if (data.substr(data.size() - 3) == ending) return true;
  return rule.last_one.find(data.back()) != std::string_view::npos;
}

// With no comma, find answers npos and the whole text is kept.
std::string before_comma(const std::string& text) { return text.substr(0, text.find(',')); }

// Nothing may be read, run or listed below a root with these flags.
constexpr std::string_view kNoAccessFlags = "0";

// The directories named "db" at or below `top`, relative to it, found
// without following links.
std::vector<std::string> db_directories_below(const std::string& top) {
  namespace fs = std::filesystem;
  std::vector<std::string> found;
  std::error_code error;
  // Errors are taken through the error_code, so any failure from the walk or from the checks on an
  // entry ends the loop with what was found so far instead of throwing.
  fs::recursive_directory_iterator walk(top, fs::directory_options::none, error), end;
  for (; !error && walk != end; walk.increment(error)) {
    // Depth 0 is the direct children of top; entries at depth 4 are still examined, but the walk
    // goes no further below them.
    if (walk.depth() >= 4) walk.disable_recursion_pending();
    // is_directory follows links, so the is_symlink test is what keeps a link named "db" out of
    // the list.
    if (walk->is_directory(error) && !walk->is_symlink(error) && walk->path().filename() == "db")
      found.push_back(fs::relative(walk->path(), top, error).string());
  }
  // Sorted so the guard writes its roots in the same order on every run, whatever order the
  // listing gives.
  std::sort(found.begin(), found.end());
  return found;
}

std::optional<reg::RegKey> open_virtual_roots(const std::string& store_path) {
  return reg::open_reg_key(store_path, reg::kLocalMachine, kVirtualRootsKey);
}

// Every root value in enumeration order: URL and directory cut at their first
// comma, the data whole for the flags.
template <typename Visit>
bool for_each_root(const std::string& store_path, Visit visit) {
  // The key is opened on every call, so each reading sees what earlier writes left in the store.
  auto key = open_virtual_roots(store_path);
  // False only when the key cannot be opened; a key without values still answers true.
  if (!key) return false;
  std::string name, data;
  // Indexes run from 0 until enum_reg_value answers false, which ends the listing.
  for (int index = 0; reg::enum_reg_value(*key, index, name, data); ++index)
    visit(before_comma(name), before_comma(data), data);
  return true;
}

}  // namespace

IisServer::IisServer(std::string store_path, IisEdition edition)
    : store_path_(std::move(store_path)), edition_(edition) {}

RootReading IisServer::read_cgi_roots() {
  RootReading reading;
  const FlagRule& rule = rules_for(edition_).cgi_bin;
  // found is set only inside the visit, so a key that opens but holds no values reads as not
  // found.
  for_each_root(store_path_, [&](std::string url, std::string directory, const std::string& data) {
    reading.found = true;
    // Each cgi-bin candidate is marked usable, and a root with an empty URL is kept; the whole
    // data, account included, goes to the flag test.
    if (flags_match(rule, data)) reading.roots.push_back({std::move(url), std::move(directory), true});
  });
  return reading;
}

RootReading IisServer::read_alias_roots() {
  RootReading reading;
  const FlagRule& rule = rules_for(edition_).usable_alias;
  for_each_root(store_path_, [&](std::string url, std::string directory, const std::string& data) {
    reading.found = true;
    // Roots without a URL are skipped; all others are listed, with usable telling whether their
    // flags pass the edition's alias rule.
    if (!url.empty()) reading.roots.push_back({std::move(url), std::move(directory), flags_match(rule, data)});
  });
  return reading;
}

RootWrite IisServer::add_root(const std::string& url, const std::string& directory, std::string_view flags) {
  RootWrite outcome;
  auto key = open_virtual_roots(store_path_);
  if (!key) {
    outcome.note = "the virtual roots key cannot be opened with full access";
  } else if (!reg::write_reg_string(*key, url, directory + ",," + std::string(flags))) {
    outcome.note = "the virtual root could not be written";
  } else {
    outcome.written = true;
    outcome.note = "the server takes the new root on when it is restarted";
  }
  return outcome;
}

RootWrite IisServer::add_cgi_root(const std::string& url, const std::string& directory) {
  return add_root(url, directory, rules_for(edition_).new_cgi_flags);
}

RootWrite IisServer::add_alias_root(const std::string& url, const std::string& directory) {
  return add_root(url, directory, rules_for(edition_).new_alias_flags);
}

std::string IisServer::read_server_user() {
  std::string user;
  auto key = reg::open_reg_key(store_path_, reg::kLocalMachine, kSetupKey);
  // Any failure to open the key or read the value answers an empty name.
  if (!key || !reg::read_reg_string(*key, "AnonymousUser", user)) return "";
  return user;
}

// 2.0/3.0 counts as full as well; only personal 4.0 does not.
bool IisServer::full_server() const { return edition_ != IisEdition::version_4_personal; }

bool is_full_server(const std::string& store_path) {
  std::string group;
  auto key = reg::open_reg_key(store_path, reg::kLocalMachine, kSetupKey);
  // A missing key or value counts as the full server; the comparison is exact and case-sensitive.
  if (!key || !reg::read_reg_string(*key, "IISProgramGroup", group)) return true;
  return group == kFullServerGroup;
}

std::unique_ptr<WebServer> create_server_object(std::string_view version, const std::string& store_path) {
  // The version must equal one of these texts exactly, so "4" or "4.0.1" gets no object.
  if (version == "2.0" || version == "3.0") return std::make_unique<IisServer>(store_path, IisEdition::version_2_or_3);
  if (version == "4.0")
    return std::make_unique<IisServer>(
        store_path, is_full_server(store_path) ? IisEdition::version_4_full : IisEdition::version_4_personal);
  return nullptr;
}

}  // namespace installer

namespace installer {

RootWrite IisServer::guard_shop(const ShopGuard& guard) {
  RootWrite outcome;
  std::vector<UrlMapping> mappings;
  // Only URLs and directories are needed and nameless roots are left out; a key that cannot be
  // opened stops the guard before anything is written.
  if (!for_each_root(store_path_, [&](std::string url, std::string directory, const std::string&) {
        if (!url.empty()) mappings.push_back({std::move(url), std::move(directory)});
      })) {
    outcome.note = "the virtual roots key cannot be opened with full access";
    return outcome;
  }
  std::vector<std::string> tables = db_directories_below(guard.install_dir);
  // For each db directory, a root named by the reaching URL plus its relative path points at that
  // directory with the flags "0"; the value name repeats on a second guard, so the same roots are
  // written again rather than new ones.
  for (const Reach& reach : reaches(mappings, guard.install_dir)) {
    if (reach.inside_db) continue;  // a root inside a db directory itself: not ours to take away
    for (const std::string& relative : tables) {
      RootWrite denied = add_root(reach.url + "/" + relative,
                                  without_trailing_slash(guard.install_dir) + "/" + relative, kNoAccessFlags);
      // The first failed write is answered as it is, and the roots written before it stay in the
      // store.
      if (!denied.written) return denied;
    }
  }
  outcome.written = true;
  outcome.note = "the server takes the change on when it is restarted";
  if (!guard.environment.empty()) {
    std::string names;
    // Names are joined with ", "; e.g. variables A and B give "A, B" after the program URL.
    for (const auto& [name, value] : guard.environment) names += (names.empty() ? "" : ", ") + name;
    outcome.note += "; virtual roots carry no CGI variables: give " + guard.program_url + " " + names +
                    " in the server's own settings";
  }
  return outcome;
}

ConfigSnapshot IisServer::save_config() { return {port::read_whole_file(store_path_), true}; }

RootWrite IisServer::restore_config(const ConfigSnapshot& snapshot) {
  RootWrite outcome;
  // A snapshot without text is put back by removing the store path instead of writing a file.
  outcome.written = snapshot.text ? port::replace_file(store_path_, *snapshot.text) : port::remove_path(store_path_);
  if (!outcome.written) outcome.note = "the registry store " + store_path_ + " could not be put back";
  return outcome;
}

}  // namespace installer
