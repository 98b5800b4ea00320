/*
 * Manages the one configuration file the installer owns: its text lives in conf-available, and a
 * relative symlink in conf-enabled switches it on. A write first snapshots the file and the link,
 * then writes the new text, enables the link and runs the caller's check. When any of these steps
 * or the check fails, the snapshot is put back. Text is either appended or held in a named section
 * between begin and end marker lines, which later writes replace in place. The file also vets URLs
 * and directories before they enter configuration text, and escapes URLs into regular expressions.
 */
#include "installer/webserver/product_config.h"

#include "base/ascii.h"
#include "installer/port/config_files.h"

namespace installer {

namespace fs = installer::port;

// Example: "/etc/lighttpd" and "x.conf" give the file "/etc/lighttpd/conf-available/x.conf", the
// link "/etc/lighttpd/conf-enabled/x.conf", and the link target "../conf-available/x.conf", which
// is relative to the link's directory.
ProductConfig product_config(const std::string& config_directory, std::string_view file_name) {
  std::string name(file_name);
  return {config_directory + "/conf-available/" + name, config_directory + "/conf-enabled/" + name,
          "../conf-available/" + name};
}

namespace {

// Writes the text that `edit` makes of the file's old text (nothing: there
// was no file), enables the file and runs the check; puts both back on failure.
template <typename Edit>
RootWrite write_product_config(const ProductConfig& config, Edit edit, const ConfigCheck& check) {
  RootWrite outcome;
  // The snapshot is taken before any change, so a rollback restores both the text (or its absence)
  // and whether the link existed.
  ConfigSnapshot before = snapshot_product_config(config);
  if (!fs::replace_file(config.available_file, edit(before.text))) {
    outcome.note = "cannot write " + config.available_file;
    return outcome;
  }
  std::optional<std::string> refused;
  // An existing link is left as it is and only a missing one is created; failing to create it
  // counts as a refusal, just like a failed check.
  if (!before.enabled && !fs::make_symlink(config.link_target, config.enabled_link))
    refused = "cannot enable " + config.enabled_link;
  else
    refused = check();
  if (!refused) {
    outcome.written = true;
    return outcome;
  }
  std::optional<std::string> not_restored = put_back_product_config(config, before);
  // When the rollback itself fails, its message is appended after the refusal.
  outcome.note = *refused + (not_restored ? "; " + *not_restored : "");
  return outcome;
}

std::string begin_line(const std::string& name) { return "# begin " + name + "\n"; }
std::string end_line(const std::string& name) { return "# end " + name + "\n"; }

}  // namespace

RootWrite add_to_product_config(const ProductConfig& config, std::string_view addition, const ConfigCheck& check) {
  auto edit = [&](const std::optional<std::string>& old_text) {
    // A new file starts with kProductConfigHeader. The addition is appended unchanged, so repeated
    // calls accumulate.
    return (old_text ? *old_text : std::string(kProductConfigHeader)) + std::string(addition);
  };
  return write_product_config(config, edit, check);
}

RootWrite put_section_in_product_config(const ProductConfig& config, const std::string& name, std::string_view body,
                                        const ConfigCheck& check) {
  auto edit = [&](const std::optional<std::string>& old_text) {
    std::string text = old_text ? *old_text : std::string(kProductConfigHeader);
    std::string section = begin_line(name) + std::string(body) + end_line(name);
    // Prefixing "\n" lets a begin line at the very start match, and the index found is then the
    // begin line's own position in text. Example: for "H\n# begin g\nA\n# end g\n", begin is 2,
    // end is the newline before "# end g", and the replaced span runs past that end line's
    // newline.
    std::size_t begin = ("\n" + text).find("\n" + begin_line(name));
    std::size_t end = begin == std::string::npos ? std::string::npos : text.find("\n" + end_line(name), begin);
    if (end != std::string::npos) return text.replace(begin, end + 1 + end_line(name).size() - begin, section);
    // With no earlier section, a blank line separates the new section from the text; a newline is
    // added first when the text lacks one.
    if (!text.empty() && text.back() != '\n') text += '\n';
    return text + "\n" + section;
  };
  return write_product_config(config, edit, check);
}

ConfigSnapshot snapshot_product_config(const ProductConfig& config) {
  return {fs::read_whole_file(config.available_file), fs::is_symlink(config.enabled_link)};
}

std::optional<std::string> put_back_product_config(const ProductConfig& config, const ConfigSnapshot& snapshot) {
  // A snapshot without text means there was no file, so the file is removed. The link is likewise
  // recreated or removed.
  bool file_back =
      snapshot.text ? fs::replace_file(config.available_file, *snapshot.text) : fs::remove_path(config.available_file);
  bool link_back = snapshot.enabled ? fs::make_symlink(config.link_target, config.enabled_link)
                                    : fs::remove_path(config.enabled_link);
  if (file_back && link_back) return std::nullopt;
  // The message names the available file when it failed, else the link.
  return "the earlier " + (file_back ? config.enabled_link : config.available_file) + " could not be put back";
}

std::optional<std::string> refuse_root(const std::string& url, const std::string& directory) {
  // A URL must be longer than "/", start with a slash, contain no ".." or "//", and use only ASCII
  // letters, digits, "-", "_", "." and "/".
  bool url_fits = url.size() > 1 && url.front() == '/' && url.find("..") == std::string::npos &&
                  url.find("//") == std::string::npos;
  for (char c : url)
    url_fits = url_fits && (base::is_ascii_letter(c) || base::is_ascii_digit(c) ||
                            std::string_view("-_./").find(c) != std::string_view::npos);
  if (!url_fits) return "the URL " + url + " is refused";
  // A directory must be absolute and contain no "..", no control character, no DEL, and none of
  // `"`, `\`, `$`, `^`, `[`, `]`.
  bool directory_fits = !directory.empty() && directory.front() == '/' && directory.find("..") == std::string::npos;
  for (char c : directory)
    directory_fits = directory_fits && static_cast<unsigned char>(c) >= 0x20 && c != 0x7f &&
                     std::string_view("\"\\$^[]").find(c) == std::string_view::npos;
  if (!directory_fits) return "the directory " + directory + " is refused";
  return std::nullopt;
}

std::string without_trailing_slash(std::string text) {
  // "/" stays as it is, and only one trailing slash is removed, so "/a//" gives "/a/".
  if (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace installer

namespace installer {

// Letters, digits and "/", "_", "-" pass through unchanged; every other character becomes a
// one-character bracket class, so "/a.b" gives "/a[.]b", which matches only a literal dot.
std::string literal_pattern(const std::string& text) {
  std::string pattern;
  for (char c : text) {
    if (base::is_ascii_letter(c) || base::is_ascii_digit(c) || c == '/' || c == '_' || c == '-')
      pattern += c;
    else
      pattern += std::string("[") + c + "]";
  }
  return pattern;
}

}  // namespace installer
