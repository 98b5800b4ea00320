/*
 * Parses an answers file line by line into Answers, then checks the values and the alias and cgi
 * branches across keys. A table ties each key name to its Answers member, so each line sets a
 * field by name. parse_answers records the line that set each key. The checks use that map both to
 * tell whether a key was given and to name the line in a refusal. Only the first problem found is
 * reported.
 */
#include "installer/unattended/answers.h"

#include <array>
#include <map>

#include "base/port_number.h"
#include "base/trimmed.h"
#include "installer/engine/report.h"

namespace installer::unattended {

namespace {

using Field = std::optional<std::string> Answers::*;

struct Key {
  std::string_view name;
  Field field;
};

// One entry per Answers member; names match exactly, so "HOST" is an unknown key.
constexpr std::array<Key, 15> kKeys{{
    {"host", &Answers::host},
    {"port", &Answers::port},
    {"email", &Answers::email},
    {"alias", &Answers::alias},
    {"alias_url", &Answers::alias_url},
    {"install_dir", &Answers::install_dir},
    {"alias_dir", &Answers::alias_dir},
    {"cgi", &Answers::cgi},
    {"cgi_url", &Answers::cgi_url},
    {"cgi_dir", &Answers::cgi_dir},
    {"web_user", &Answers::web_user},
    {"server_config", &Answers::server_config},
    {"extract_dir", &Answers::extract_dir},
    {"report", &Answers::report},
    {"admin_password", &Answers::admin_password},
}};

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// The line without its comment: from a "#" that starts it or follows a blank.
std::string_view without_comment(std::string_view line) {
  // "shop#2" keeps its "#", while the first "#" at the start or after a space or tab cuts the
  // rest, so "80\t# x" yields "80\t", which the caller then trims.
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] == '#' && (i == 0 || is_blank(line[i - 1]))) return line.substr(0, i);
  }
  return line;
}

const Key* find_key(std::string_view name) {
  for (const Key& key : kKeys) {
    if (key.name == name) return &key;
  }
  return nullptr;
}

std::string on_line(int line, std::string_view what) {
  return "answers line " + std::to_string(line) + ": " + std::string(what);
}

// One branch (alias or cgi): the keys each choice needs and those it refuses.
struct Branch {
  std::string_view name;
  std::array<std::string_view, 3> keys;            // every key of the branch
  std::array<std::string_view, 2> existing_needs;  // "" for none
  std::array<std::string_view, 2> new_needs;
};

// An existing alias needs only alias_url, and check_branch tolerates install_dir there; cgi has
// two keys, so its third slot is empty and skipped.
constexpr std::array<Branch, 2> kBranches{{
    {"alias", {"alias_url", "install_dir", "alias_dir"}, {"alias_url", ""}, {"alias_url", "alias_dir"}},
    {"cgi", {"cgi_url", "cgi_dir", ""}, {"cgi_url", ""}, {"cgi_url", "cgi_dir"}},
}};

bool among(std::string_view key, const std::array<std::string_view, 2>& keys) {
  return !key.empty() && (keys[0] == key || keys[1] == key);
}

std::string check_branch(const Branch& branch, const Answers& answers, const std::map<std::string_view, int>& lines) {
  // Branch names are themselves keys in kKeys, so find_key never returns null here.
  const auto& choice = answers.*(find_key(branch.name)->field);
  const auto given = [&](std::string_view key) { return lines.count(key) != 0; };
  // With no choice, any key of the branch that was given is a stray, reported at its own line.
  if (!choice) {
    for (std::string_view key : branch.keys) {
      if (!key.empty() && given(key)) {
        return on_line(lines.at(key), std::string(key) + " needs " + std::string(branch.name) + " = existing or " +
                                          std::string(branch.name) + " = new");
      }
    }
    return "";
  }
  const int line = lines.at(branch.name);
  if (*choice != "existing" && *choice != "new") {
    return on_line(line, std::string(branch.name) + " is \"existing\" or \"new\", not \"" + *choice + "\"");
  }
  const auto& needs = *choice == "existing" ? branch.existing_needs : branch.new_needs;
  for (std::string_view key : needs) {
    if (!key.empty() && !given(key)) {
      return on_line(line, std::string(branch.name) + " = " + *choice + " needs " + std::string(key));
    }
  }
  // A given key that is neither needed nor the install_dir of an existing alias is refused at its
  // own line, e.g. alias_dir under "alias = existing".
  for (std::string_view key : branch.keys) {
    const bool optional_here = *choice == "existing" && key == "install_dir";
    if (!key.empty() && given(key) && !among(key, needs) && !optional_here) {
      return on_line(lines.at(key),
                     std::string(key) + " does not go with " + std::string(branch.name) + " = " + *choice);
    }
  }
  return "";
}

// The order is port, report, admin_password, alias, cgi; each at() runs only when its field is
// set, so its line is always in the map.
std::string check_values(const Answers& answers, const std::map<std::string_view, int>& lines) {
  if (answers.port && !base::parse_port(*answers.port)) {
    return on_line(lines.at("port"), "port is a number from 1 to 65535, not \"" + *answers.port + "\"");
  }
  if (answers.report && !engine::parse_report_endpoint(*answers.report)) {
    return on_line(lines.at("report"), "report is host:port, not \"" + *answers.report + "\"");
  }
  // The shop keeps the administrator password of a request line of up to 31 characters.
  if (answers.admin_password && answers.admin_password->size() > 31) {
    return on_line(lines.at("admin_password"), "admin_password has more than 31 characters");
  }
  for (const Branch& branch : kBranches) {
    std::string error = check_branch(branch, answers, lines);
    if (!error.empty()) return error;
  }
  return "";
}

}  // namespace

ParsedAnswers parse_answers(std::string_view text) {
  Answers answers;
  std::map<std::string_view, int> lines;  // key -> the line that set it
  int number = 0;
  while (!text.empty()) {
    const std::size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    // A last line without a line feed is still read; a trailing line feed leaves text empty and
    // adds no extra line.
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    ++number;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // This runs before comments are stripped, so a control character inside a comment refuses the
    // file too; tab is allowed and 0x7f passes.
    for (char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 && c != '\t') {
        return {std::nullopt, on_line(number, "holds a control character")};
      }
    }
    line = base::trimmed(without_comment(line), base::kBlanks);
    if (line.empty()) continue;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) {
      return {std::nullopt, on_line(number, "not a \"key = value\" line")};
    }
    const std::string_view name = base::trimmed(line.substr(0, equals), base::kBlanks);
    const std::string_view value = base::trimmed(line.substr(equals + 1), base::kBlanks);
    const Key* key = find_key(name);
    if (key == nullptr) return {std::nullopt, on_line(number, "unknown key \"" + std::string(name) + "\"")};
    // Checked before empty values, so a second "host =" is reported as given twice.
    if (lines.count(key->name) != 0) {
      return {std::nullopt, on_line(number, std::string(key->name) + " is given twice (first on line " +
                                                std::to_string(lines.at(key->name)) + ")")};
    }
    if (value.empty()) return {std::nullopt, on_line(number, std::string(key->name) + " has no value")};
    answers.*(key->field) = std::string(value);
    lines[key->name] = number;
  }
  // Cross-key checks wait for the whole file, since a branch's keys may come before its choice.
  std::string error = check_values(answers, lines);
  if (!error.empty()) return {std::nullopt, std::move(error)};
  return {std::move(answers), ""};
}

}  // namespace installer::unattended
