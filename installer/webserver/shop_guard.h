// Where a server reaches a shop, for the guard that each server writes in its
// own terms (web_server.h, ShopGuard).
//
// A server maps URL prefixes to directories (its document roots and
// aliases). `reaches` answers, for each mapping through which anything at or
// below `target` is served, the URL prefix and the directory as that mapping
// spells them: the target itself seen through a mapping above it, or the
// mapping's own directory when it lies inside the target. Directories are
// compared as written and as resolved (symbolic links followed), so a
// mapping that reaches the target through a link counts; `inside_db` tells
// that the mapping's directory already lies inside a "db" directory below
// the target. Each URL and directory pair is answered once.
//
// `program_file` is the file that a URL names through the longest mapping
// prefix, or nothing when no mapping reaches it.
//
// `refuse_guard` refuses what must not reach a configuration file: an
// installation directory that `refuse_root` would refuse, a program URL that
// is not "/" followed by letters, digits, "-", "_", "." and "/" (no "..", no
// "//"), a variable name that is not upper-case letters, digits and "_"
// (not starting with a digit), and a value holding a control character, a
// quote, a backslash or "$". It answers why, or nothing when all fits.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "installer/webserver/web_server.h"

namespace installer {

struct UrlMapping {
  std::string url;  // "/" for a document root; a trailing "/" is allowed
  std::string directory;
};

struct Reach {
  std::string url;        // no trailing "/"; "" for the root
  std::string directory;  // no trailing "/"
  bool inside_db = false;
  bool operator==(const Reach&) const = default;
};

std::vector<Reach> reaches(const std::vector<UrlMapping>& mappings, const std::string& target);
std::optional<std::string> program_file(const std::vector<UrlMapping>& mappings, const std::string& url);
std::optional<std::string> refuse_guard(const ShopGuard& guard);

// The name of the guard's section in the product's file.
std::string guard_section_name(const ShopGuard& guard);

}  // namespace installer
