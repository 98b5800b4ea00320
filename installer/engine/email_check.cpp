/*
 * Checks an address in stages and stops at the first problem it finds. email_problem tests the
 * length of the whole address and that it holds exactly one "@", then passes the part before it to
 * local_part_problem and the part after it to domain_problem. Each stage returns a sentence for
 * the administrator, or nothing. Bad characters are tested before dot placement, so an address
 * with both faults is reported for the character.
 */
#include "installer/engine/email_check.h"

#include <cstdio>

#include "base/ascii.h"

namespace installer::engine {
namespace {

constexpr std::size_t kMaxAddress = 254;
constexpr std::size_t kMaxLocalPart = 64;
constexpr std::size_t kMaxLabel = 63;
constexpr std::string_view kAtomSpecials = "!#$%&'*+-/=?^_`{|}~";

bool is_atom_character(char c) {
  return base::is_ascii_letter(c) || base::is_ascii_digit(c) || kAtomSpecials.find(c) != std::string_view::npos;
}

bool is_label_character(char c) { return base::is_ascii_letter(c) || base::is_ascii_digit(c) || c == '-'; }

// A printable ASCII character is quoted as itself. The blank is put in words, since quotes around
// it would be hard to see. Any other byte is shown as two hex digits, so 0xE9 gives "the byte E9
// (hexadecimal)". The unsigned cast keeps a negative char from printing as FFFFFFE9.
std::string named(char c) {
  if (c == ' ') return "a blank";
  if (c > ' ' && c < 0x7F) return std::string("\"") + c + "\"";
  char code[8];
  std::snprintf(code, sizeof code, "%02X", static_cast<unsigned char>(c));
  return std::string("the byte ") + code + " (hexadecimal)";
}

std::optional<std::string> local_part_problem(std::string_view local) {
  if (local.empty()) return "Nothing stands before the \"@\".";
  if (local.size() > kMaxLocalPart) return "The part before the \"@\" is longer than 64 characters.";
  for (char c : local)
    if (c != '.' && !is_atom_character(c)) return "The part before the \"@\" holds " + named(c) + ".";
  if (local.front() == '.' || local.back() == '.' || local.find("..") != std::string_view::npos)
    return "A dot stands first or last before the \"@\", or next to another dot.";
  return std::nullopt;
}

std::optional<std::string> domain_problem(std::string_view domain) {
  if (domain.empty()) return "Nothing stands after the \"@\".";
  if (domain.find('.') == std::string_view::npos) return "The part after the \"@\" has no dot.";
  for (char c : domain)
    if (c != '.' && !is_label_character(c)) return "The part after the \"@\" holds " + named(c) + ".";
  // find returns npos for the last label, and substr(0, npos) then takes the rest of the domain.
  // The npos check ends the loop only after that last label has passed. An empty label catches a
  // leading, trailing or doubled dot.
  while (true) {
    const std::size_t dot = domain.find('.');
    const std::string_view label = domain.substr(0, dot);
    if (label.empty()) return "A dot stands first or last after the \"@\", or next to another dot.";
    if (label.size() > kMaxLabel) return "A name between dots after the \"@\" is longer than 63 characters.";
    if (label.front() == '-' || label.back() == '-')
      return "A name between dots after the \"@\" begins or ends with \"-\".";
    if (dot == std::string_view::npos) return std::nullopt;
    domain.remove_prefix(dot + 1);
  }
}

}  // namespace

std::optional<std::string> email_problem(std::string_view address) {
  if (address.empty()) return "It is empty.";
  if (address.size() > kMaxAddress) return "It is longer than 254 characters.";
  const std::size_t at = address.find('@');
  if (at == std::string_view::npos) return "It has no \"@\".";
  // The search starts at at + 1, so a second "@" anywhere after the first is caught here and
  // neither part check ever sees one.
  if (address.find('@', at + 1) != std::string_view::npos) return "It has more than one \"@\".";
  if (auto problem = local_part_problem(address.substr(0, at))) return problem;
  return domain_problem(address.substr(at + 1));
}

bool is_valid_email(std::string_view address) { return !email_problem(address); }

}  // namespace installer::engine
