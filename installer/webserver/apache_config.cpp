/*
 * Reads an Apache httpd configuration into an ApacheConfig the way the server would, following
 * includes and judging conditional sections. read_apache_config builds a Reader from the
 * environment's variables, defines and static modules, then calls read_file on the main file.
 * read_file joins continued lines, expands ${NAME} and passes each directive to read_line.
 * read_line can call include, which calls read_file again with a larger depth. A stack of open
 * sections decides which lines are skipped. Modules, defines and variables grow as lines are read,
 * so a conditional sees only what came before it, and any failed read ends the whole reading with
 * nullopt.
 */
#include "installer/webserver/apache_config.h"

#include <regex.h>

#include <algorithm>
#include <cstdlib>

#include "base/ascii.h"
#include "base/trimmed.h"
#include "installer/port/config_files.h"

namespace installer {
namespace {

// The main file is depth 0. A directory include spends two levels: one for the directory's pattern
// and one for each file in it. A file that includes itself therefore stops here instead of
// recursing forever.
constexpr int kMaxIncludeDepth = 16;

// Words of a directive line; a double-quoted word may hold blanks.
std::vector<std::string> words(std::string_view line) {
  std::vector<std::string> found;
  std::size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && base::is_ascii_space(line[at])) ++at;
    if (at == line.size()) break;
    std::string word;
    // A quoted word runs to the next unescaped quote or to the line's end, and \" inside it keeps
    // only the quote. Example: Alias "/my docs" /srv gives the three words Alias, /my docs and
    // /srv, and "" gives an empty word.
    if (line[at] == '"') {
      for (++at; at < line.size() && line[at] != '"'; ++at) {
        if (line[at] == '\\' && at + 1 < line.size() && line[at + 1] == '"') ++at;
        word += line[at];
      }
      // Steps past the closing quote. When the line ended without one, at lands one past the size,
      // which still ends the outer loop.
      ++at;
    } else {
      while (at < line.size() && !base::is_ascii_space(line[at])) word += line[at++];
    }
    found.push_back(word);
  }
  return found;
}

// Directive and section names match whatever their ASCII case, so <ifmodule> matches IfModule.
bool same_word(std::string_view a, std::string_view b) { return base::ascii_upper(a) == base::ascii_upper(b); }

// "cgid_module" and "mod_cgid.c" name the same module.
void add_module_names(std::set<std::string>& modules, const std::string& name) {
  // Example: cgid_module also adds mod_cgid.c, and mod_cgid.c also adds cgid_module; a name of
  // neither shape is kept alone. The size checks keep a bare _module or mod_.c from producing an
  // empty stem.
  modules.insert(name);
  const std::string_view suffix = "_module";
  if (name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
    modules.insert("mod_" + name.substr(0, name.size() - suffix.size()) + ".c");
  if (name.size() > 6 && name.compare(0, 4, "mod_") == 0 && name.compare(name.size() - 2, 2, ".c") == 0)
    modules.insert(name.substr(4, name.size() - 6) + "_module");
}

// Example: 2.4.62 gives 2, 4, 62, and 2.4.62-x gives the same, because reading stops at the first
// non-dot after a number. strtol yields 0 where no digits stand, so 2..4 gives 2, 0, 4.
std::vector<long> version_numbers(const std::string& version) {
  std::vector<long> numbers;
  for (std::size_t at = 0; at < version.size();) {
    char* end = nullptr;
    numbers.push_back(std::strtol(version.c_str() + at, &end, 10));
    at = static_cast<std::size_t>(end - version.c_str());
    if (at < version.size() && version[at] != '.') break;
    ++at;
  }
  return numbers;
}

// The pattern is a POSIX extended expression searched anywhere in the text. A pattern that does
// not compile counts as no match.
bool regex_finds(const std::string& pattern, const std::string& text) {
  regex_t expression;
  if (regcomp(&expression, pattern.c_str(), REG_EXTENDED | REG_NOSUB) != 0) return false;
  bool found = regexec(&expression, text.c_str(), 0, nullptr, 0) == 0;
  regfree(&expression);
  return found;
}

// Holds the state of one reading. Its server root can be changed midway by ServerRoot. Its
// variables and defines are copies of the environment's, so Define and UnDefine change only the
// reading. It also keeps the stack of open sections and the config being filled. The static
// modules go in under both names before any line is read, so <IfModule> sees them.
class Reader {
 public:
  Reader(std::string server_root, const ApacheEnvironment& environment)
      : server_root_(std::move(server_root)),
        environment_(environment),
        variables_(environment.variables),
        defines_(environment.defines) {
    for (const std::string& module : environment.static_modules) add_module_names(config.modules, module);
  }

  // Returns false when nesting is too deep, when the file cannot be read, or as soon as a line's
  // include fails.
  bool read_file(const std::string& path, int depth) {
    if (depth > kMaxIncludeDepth) return false;
    std::optional<std::string> text = port::read_whole_file(path);
    if (!text) return false;
    std::string pending;
    std::size_t at = 0;
    while (at < text->size()) {
      std::size_t end = text->find('\n', at);
      if (end == std::string::npos) end = text->size();
      std::string line(base::trimmed(std::string_view(*text).substr(at, end - at)));
      at = end + 1;
      // A trailing backslash becomes a blank, and the text waits in pending until a line without
      // one ends it. Text still pending at the end of the file is not read.
      if (!line.empty() && line.back() == '\\') {
        pending += line.substr(0, line.size() - 1) + " ";
        continue;
      }
      line = pending + line;
      pending.clear();
      // The # test comes before expansion, so a variable cannot turn a line into a comment. Each
      // line is expanded once, with the variables as they stand when it is reached.
      if (!line.empty() && line.front() != '#' && !read_line(expand(line), depth)) return false;
    }
    return true;
  }

  // Filled as lines are read; read_apache_config moves it out after a successful reading.
  ApacheConfig config;

 private:
  // One open <...> section: its name, its first argument (the path of a <Directory>), and whether
  // its contents are read.
  struct Section {
    std::string name;
    std::string argument;
    bool holds = true;
  };

  // Replaces each ${NAME} that has a variable with its value and copies everything else as it
  // stands, including an unknown ${NAME}. A substituted value is not expanded again.
  std::string expand(const std::string& line) const {
    std::string out;
    for (std::size_t at = 0; at < line.size();) {
      std::size_t close = line.find('}', at);
      if (line.compare(at, 2, "${") == 0 && close != std::string::npos) {
        auto found = variables_.find(line.substr(at + 2, close - at - 2));
        if (found != variables_.end()) {
          out += found->second;
          at = close + 1;
          continue;
        }
      }
      out += line[at++];
    }
    return out;
  }

  std::string from_root(const std::string& path) const {
    // Absolute paths stay as they are. Any other path is joined to the current server root, which
    // an earlier ServerRoot line may have changed.
    return !path.empty() && path.front() == '/' ? path : server_root_ + "/" + path;
  }

  bool skipping() const {
    // A line is skipped while any enclosing section does not hold, not only the innermost one.
    for (const Section& section : sections_)
      if (!section.holds) return true;
    return false;
  }

  bool inside(std::string_view name) const {
    for (const Section& section : sections_)
      if (same_word(section.name, name)) return true;
    return false;
  }

  // Whether a conditional section holds; sections of other kinds do.
  bool holds(const std::vector<std::string>& parts) const {
    // A section with no argument counts as holding.
    if (parts.size() < 2) return true;
    const std::string& kind = parts[0];
    std::string test = parts[1];
    bool negated = !test.empty() && test.front() == '!';
    if (negated) test.erase(0, 1);
    bool result = true;
    if (same_word(kind, "IfModule")) {
      result = config.module_loaded(test);
    } else if (same_word(kind, "IfDefine")) {
      result = defines_.count(test) > 0;
    } else if (same_word(kind, "IfFile")) {
      // The test holds when the path reads as a file or is a directory.
      result = port::read_whole_file(from_root(test)).has_value() || port::is_directory(from_root(test));
    } else if (same_word(kind, "IfVersion")) {
      // An unknown version makes every <IfVersion> hold, negated or not.
      if (environment_.version.empty()) return true;
      // With three words the second is the operator (with any ! already taken off), so <IfVersion
      // >= 2.4.10> gives op >= and operand 2.4.10. With two words, <IfVersion 2.4> tests equality.
      std::string op = parts.size() > 2 ? test : "";
      std::string operand = parts.size() > 2 ? parts[2] : test;
      result = version_meets(environment_.version, op, operand);
    } else {
      // Sections such as <Directory> or <VirtualHost> hold.
      return true;
    }
    return negated ? !result : result;
  }

  bool read_line(const std::string& line, int depth) {
    if (line.compare(0, 2, "</") == 0) {
      // A closing tag pops the innermost section whatever its name. One with nothing open is
      // ignored.
      if (!sections_.empty()) sections_.pop_back();
      return true;
    }
    if (line.front() == '<') {
      std::size_t close = line.find('>');
      std::vector<std::string> parts =
          words(line.substr(1, close == std::string::npos ? std::string::npos : close - 1));
      // Inside a skipped section the test is not evaluated, because || stops first, and the new
      // entry is marked as holding. The skipped outer entry keeps its contents unread until it is
      // popped, and the entry still lets the closing tag pop the right level.
      bool section_holds = skipping() || holds(parts);
      sections_.push_back({parts.empty() ? "" : parts[0], parts.size() > 1 ? parts[1] : "", section_holds});
      return true;
    }
    // Directives inside a section that does not hold, includes among them, have no effect.
    if (skipping()) return true;
    std::vector<std::string> parts = words(line);
    const std::string& name = parts[0];
    if (same_word(name, "Include") || same_word(name, "IncludeOptional"))
      return parts.size() < 2 || include(parts[1], same_word(name, "IncludeOptional"), depth);
    if (same_word(name, "Define") && parts.size() >= 2) {
      defines_.insert(parts[1]);
      // A Define with a value also makes that value available to ${NAME} on later lines.
      if (parts.size() > 2) variables_[parts[1]] = parts[2];
    }
    if (same_word(name, "UnDefine") && parts.size() >= 2) {
      defines_.erase(parts[1]);
      variables_.erase(parts[1]);
    }
    if (same_word(name, "LoadModule") && parts.size() >= 3) {
      add_module_names(config.modules, parts[1]);
      // Only the first LoadModule sets the module directory: the parent of its file's path, taken
      // from the server root.
      if (config.module_directory.empty()) config.module_directory = port::parent_directory(from_root(parts[2]));
    }
    // A new ServerRoot affects only relative paths read after it.
    if (same_word(name, "ServerRoot") && parts.size() >= 2) server_root_ = parts[1];
    if (same_word(name, "User") && parts.size() >= 2) config.user = parts[1];
    if (same_word(name, "PidFile") && parts.size() >= 2) config.pid_file = from_root(parts[1]);
    if (same_word(name, "ErrorLog") && parts.size() >= 2 && !inside("VirtualHost"))
      config.error_log = parts[1].front() == '|' || parts[1].compare(0, 6, "syslog") == 0 ? "" : from_root(parts[1]);
    if (same_word(name, "DocumentRoot") && parts.size() >= 2)
      config.mappings.push_back({ApacheMapping::document_root, "/", parts[1]});
    if (same_word(name, "Alias") && parts.size() >= 3)
      config.mappings.push_back({ApacheMapping::alias, parts[1], parts[2]});
    if (same_word(name, "ScriptAlias") && parts.size() >= 3)
      config.mappings.push_back({ApacheMapping::script_alias, parts[1], parts[2]});
    if (same_word(name, "Options")) options(parts);
    return true;
  }

  // Only lines inside a <Directory> count, and the innermost open one is credited. Each matching
  // word pushes the directory once, so Options ExecCGI All pushes it twice; -ExecCGI adds nothing.
  void options(const std::vector<std::string>& parts) {
    const Section* directory = nullptr;
    for (const Section& section : sections_)
      if (same_word(section.name, "Directory")) directory = &section;
    if (!directory) return;
    for (std::size_t i = 1; i < parts.size(); ++i)
      if (same_word(parts[i], "ExecCGI") || same_word(parts[i], "+ExecCGI") || same_word(parts[i], "All"))
        config.exec_cgi_directories.push_back(directory->argument);
  }

  bool include(const std::string& pattern, bool optional, int depth) {
    if (depth > kMaxIncludeDepth) return false;
    std::string path = from_root(pattern);
    bool has_pattern = path.find_first_of("*?[") != std::string::npos;
    if (!has_pattern && port::is_directory(path)) return include(path + "/*", true, depth + 1);
    std::vector<std::string> files = port::glob_paths(path);
    // No match is an error only for an Include of a plain path. IncludeOptional, or a path holding
    // *, ? or [, may match nothing.
    if (files.empty()) return optional || has_pattern;
    for (const std::string& file : files) {
      // A matched directory is included again as optional, and a file is read one level deeper.
      // The first failure ends the include.
      bool read = port::is_directory(file) ? include(file, true, depth + 1) : read_file(file, depth + 1);
      if (!read) return false;
    }
    return true;
  }

  std::string server_root_;
  // Refers to the caller's environment, which read_apache_config keeps alive for the Reader's
  // whole life.
  const ApacheEnvironment& environment_;
  std::map<std::string, std::string> variables_;
  std::set<std::string> defines_;
  std::vector<Section> sections_;
};

}  // namespace

// Example: 2.4.62 >= 2.4 compares 2,4,62 with 2,4,0 after zero padding, lexicographically, and
// holds. 2.4 = 2.4.0 holds too. An unrecognised operator never holds.
bool version_meets(const std::string& version, const std::string& op, const std::string& operand) {
  if (op == "~") return regex_finds(operand, version);
  if (operand.size() >= 2 && operand.front() == '/' && operand.back() == '/')
    return regex_finds(operand.substr(1, operand.size() - 2), version);
  std::vector<long> have = version_numbers(version);
  std::vector<long> want = version_numbers(operand);
  have.resize(std::max(have.size(), want.size()));
  want.resize(have.size());
  int order = have < want ? -1 : have > want ? 1 : 0;
  if (op.empty() || op == "=" || op == "==") return order == 0;
  if (op == ">") return order > 0;
  if (op == ">=") return order >= 0;
  if (op == "<") return order < 0;
  if (op == "<=") return order <= 0;
  return false;
}

// Returns nullopt when the main file or any needed include cannot be read, or when nesting is too
// deep.
std::optional<ApacheConfig> read_apache_config(const std::string& config_file, const std::string& server_root,
                                               const ApacheEnvironment& environment) {
  Reader reader(server_root, environment);
  if (!reader.read_file(config_file, 0)) return std::nullopt;
  return std::move(reader.config);
}

}  // namespace installer
