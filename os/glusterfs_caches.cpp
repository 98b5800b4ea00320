/*
 * Lists which caches are on for a directory on a GlusterFS FUSE mount. glusterfs_caches_on checks
 * that the directory's file system is FUSE and finds its mount in /proc/self/mountinfo by device
 * number. It then reads the active volfile and the command line under the mount's ".meta"
 * directory. glusterfs_caches_in turns those texts into names: the volume option of each caching
 * translator in the graph, and the command-line option of each kernel cache left on. A failure at
 * any step yields an empty list.
 */
#include "os/glusterfs_caches.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>

#include "os/anchored_directory.h"

namespace os {
namespace {

// The client translators that answer from memory, by the volume option that
// takes each out of the client's graph.
struct ClientCache {
  std::string_view type;
  std::string_view option;
};
constexpr ClientCache kClientCaches[] = {
    {"performance/md-cache", "performance.stat-prefetch"},
    {"performance/quick-read", "performance.quick-read"},
    {"performance/io-cache", "performance.io-cache"},
    {"performance/nl-cache", "performance.nl-cache"},
};

// The kernel's caches of a FUSE mount, by the client's command-line option.
enum class Setting { kSeconds, kSwitch };
struct KernelCache {
  std::string_view option;
  Setting setting;
  bool on_by_default;
};
// on_by_default is used when the command line does not name the option: the attribute and entry
// timeouts then count as on, and the other two as off.
constexpr KernelCache kKernelCaches[] = {
    {"attribute-timeout", Setting::kSeconds, true},
    {"entry-timeout", Setting::kSeconds, true},
    {"negative-timeout", Setting::kSeconds, false},
    {"fopen-keep-cache", Setting::kSwitch, false},
};

// Files of /proc and of ".meta" tell their size only by their end.
constexpr std::size_t kLongestDescription = 1 << 20;

std::string read_description(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) return {};
  std::string text;
  char block[4096];
  for (;;) {
    const ssize_t got = ::read(fd, block, sizeof block);
    if (got < 0 && errno == EINTR) continue;
    // A read of 0 or an error ends the text. A block that would take it past 1 << 20 bytes is
    // dropped and reading stops, so a longer file yields only its start. An unopenable file yields
    // "".
    if (got <= 0 || text.size() + static_cast<std::size_t>(got) > kLongestDescription) break;
    text.append(block, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return text;
}

std::vector<std::string_view> split(std::string_view text, std::string_view separators) {
  std::vector<std::string_view> parts;
  std::size_t start = 0;
  while (start < text.size()) {
    // When no separator is left, find_first_of returns npos, and min turns that into the end of
    // the text, so the last part is still taken.
    const std::size_t end = std::min(text.find_first_of(separators, start), text.size());
    // Runs of separators give no empty parts: "a  b" splits into "a" and "b".
    if (end > start) parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// Mount points in mountinfo write blank, tab, line feed and backslash as
// three octal digits after a backslash.
std::string unescape_octal(std::string_view field) {
  std::string text;
  for (std::size_t i = 0; i < field.size(); ++i) {
    // Three octal digits must follow the backslash, so i + 3 must be a valid index. "\040" gives
    // 0*64 + 4*8 + 0 = 32, a blank.
    const bool octal =
        field[i] == '\\' && i + 3 < field.size() &&
        std::all_of(field.begin() + i + 1, field.begin() + i + 4, [](char c) { return c >= '0' && c <= '7'; });
    if (octal) {
      text += static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0'));
      i += 3;
    } else {
      text += field[i];
    }
  }
  return text;
}

// A number of seconds that is 0 however it is written ("0", "0.0").
bool is_zero(std::string_view value) {
  // Only zeros and dots, with at least one zero: "0" and "0.0" are zero, while "", "." and "0.5"
  // are not.
  return !value.empty() && value.find_first_not_of("0.") == std::string_view::npos &&
         value.find('0') != std::string_view::npos;
}

bool switched_on(std::string_view value) {
  // An empty value, from a bare switch, counts as on.
  return value.empty() || value == "1" || value == "on" || value == "yes" || value == "true" || value == "enable";
}

// The value the command line gives the option ("--name=value" or "--name
// value"; "" for a bare switch), or nothing when it is not given.
std::optional<std::string_view> option_value(const std::vector<std::string_view>& words, std::string_view name,
                                             Setting setting) {
  std::optional<std::string_view> value;
  // The loop goes on after a match, so the last mention of an option on the command line wins.
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view word = words[i];
    // The prefix test alone would also accept a longer option such as "--entry-timeout-x". The
    // check of rest below skips it.
    if (!word.starts_with("--") || !word.substr(2).starts_with(name)) continue;
    const std::string_view rest = word.substr(2 + name.size());
    if (rest.starts_with('='))
      value = rest.substr(1);
    else if (!rest.empty())
      continue;
    else if (setting == Setting::kSeconds && i + 1 < words.size())
      value = words[i + 1];
    else
      value = "";
  }
  return value;
}

}  // namespace

std::optional<std::string> glusterfs_mount_point(std::string_view mountinfo, unsigned major, unsigned minor) {
  const std::string device = std::to_string(major) + ":" + std::to_string(minor);
  for (std::string_view line : split(mountinfo, "\n")) {
    // Field 2 is major:minor, field 3 the root within the file system and field 4 the mount point.
    // The file system type follows the "-" that ends the optional fields.
    const std::vector<std::string_view> fields = split(line, " ");
    const auto separator = std::find(fields.begin(), fields.end(), "-");
    if (fields.size() < 5 || separator == fields.end() || separator + 1 == fields.end()) continue;
    // The whole volume, not a directory of it bound elsewhere: only there
    // does ".meta" lie beside the mount point.
    if (fields[2] == device && fields[3] == "/" && separator[1] == "fuse.glusterfs") return unescape_octal(fields[4]);
  }
  return std::nullopt;
}

std::vector<std::string> glusterfs_caches_in(std::string_view volfile, std::string_view command_line) {
  std::set<std::string_view> types;
  for (std::string_view line : split(volfile, "\n")) {
    const std::vector<std::string_view> words = split(line, " \t\r");
    // Only lines made of exactly "type" and one more word count. Tabs and carriage returns split
    // like blanks.
    if (words.size() == 2 && words[0] == "type") types.insert(words[1]);
  }
  std::vector<std::string> on;
  for (const ClientCache& cache : kClientCaches)
    if (types.contains(cache.type)) on.emplace_back(cache.option);

  if (command_line.empty()) return on;
  // Quotes, braces and commas split words as blanks do, so a quoted "--entry-timeout=0" still
  // yields the word --entry-timeout=0.
  const std::vector<std::string_view> words = split(command_line, " \t\r\n\"{},");
  for (const KernelCache& cache : kKernelCaches) {
    const std::optional<std::string_view> value = option_value(words, cache.option, cache.setting);
    // --attribute-timeout=0 gives "0", so that cache is off. An entry-timeout not named at all is
    // on by default. A bare --fopen-keep-cache gives "", which counts as on.
    const bool cache_on = !value                               ? cache.on_by_default
                          : cache.setting == Setting::kSeconds ? !is_zero(*value)
                                                               : switched_on(*value);
    if (cache_on) on.emplace_back(cache.option);
  }
  return on;
}

std::vector<std::string> glusterfs_caches_on(std::string_view directory) {
  const std::optional<Location> location = locate(directory);
  if (!location) return {};
  const int fd = location->open(O_RDONLY | O_DIRECTORY);
  if (fd < 0) return {};
  struct statfs file_system {};
  struct stat facts {};
  // fstat runs only on a FUSE file system. Its st_dev supplies the major and minor numbers that
  // are looked up in mountinfo.
  const bool fuse =
      ::fstatfs(fd, &file_system) == 0 && file_system.f_type == FUSE_SUPER_MAGIC && ::fstat(fd, &facts) == 0;
  ::close(fd);
  if (!fuse) return {};
  const std::optional<std::string> mount_point =
      glusterfs_mount_point(read_description("/proc/self/mountinfo"), ::major(facts.st_dev), ::minor(facts.st_dev));
  if (!mount_point) return {};
  // An empty or unreadable volfile ends the search with nothing. An unreadable cmdline gives "",
  // which leaves out the kernel caches.
  const std::string volfile = read_description(*mount_point + "/.meta/graphs/active/volfile");
  if (volfile.empty()) return {};
  return glusterfs_caches_in(volfile, read_description(*mount_point + "/.meta/cmdline"));
}

}  // namespace os
