/*
 * Keeps one process-wide anchor, a directory's host path ending in "/" with its descriptor and
 * reach, and resolves paths against it. `locate` converts a path to host form; one below the
 * anchor is reached through the descriptor, any other by name from AT_FDCWD. Under kBeneath only
 * the last component stays as the name: a multi-component parent is opened beneath the anchor and
 * owned by the returned Location, which closes it.
 */
#include "os/anchored_directory.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "os/directory.h"
#include "os/path.h"

namespace os {
namespace {

struct Anchor {
  std::string host_name;  // ends in "/"
  int descriptor = -1;
  Reach reach = Reach::kFollowLinks;
};

std::optional<Anchor> anchor;

}  // namespace

void anchor_directory(std::string_view name, int descriptor, Reach reach) {
  // The previous descriptor is closed first; a name that cannot be converted leaves no anchor and
  // closes the descriptor passed in.
  release_anchor();
  std::optional<std::string> host = host_path(name);
  if (!host) {
    if (descriptor >= 0) ::close(descriptor);
    return;
  }
  // The slash makes the prefix test match whole components only: "/srv/db/" does not match
  // "/srv/dbx/t".
  if (!host->ends_with('/')) *host += '/';
  anchor = Anchor{*host, descriptor, reach};
}

void release_anchor() {
  if (anchor && anchor->descriptor >= 0) ::close(anchor->descriptor);
  anchor.reset();
}

Location::Location(Location&& other) noexcept
    : directory_(other.directory_),
      name_(std::move(other.name_)),
      beneath_(other.beneath_),
      owned_(std::exchange(other.owned_, -1)) {}

Location::~Location() {
  if (owned_ >= 0) ::close(owned_);
}

int Location::open(int flags, unsigned permissions) const {
  if (beneath_) return open_beneath(directory_, name_ == "." ? "" : name_, flags, permissions);
  return ::openat(directory_, name_.c_str(), flags | O_CLOEXEC, permissions);
}

std::optional<Location> locate(std::string_view path) {
  std::optional<std::string> host = host_path(path);
  if (!host) return std::nullopt;
  if (!anchor || !host->starts_with(anchor->host_name)) return Location(AT_FDCWD, *host, false);
  if (anchor->descriptor < 0) {
    errno = ENOENT;
    return std::nullopt;
  }
  std::string relative = host->substr(anchor->host_name.size());
  if (anchor->reach == Reach::kFollowLinks)
    return Location(anchor->descriptor, relative.empty() ? "." : relative, false);

  while (relative.ends_with('/')) relative.pop_back();
  const std::size_t slash = relative.rfind('/');
  const std::string_view leaf =
      slash == std::string::npos ? std::string_view(relative) : std::string_view(relative).substr(slash + 1);
  if (leaf == ".." || relative.starts_with('/')) {
    errno = EXDEV;
    return std::nullopt;
  }
  if (slash == std::string::npos) return Location(anchor->descriptor, leaf.empty() ? "." : std::string(leaf), true);
  const int parent = open_beneath(anchor->descriptor, relative.substr(0, slash), O_PATH | O_DIRECTORY);
  if (parent < 0) return std::nullopt;
  return Location(parent, std::string(leaf), true, parent);
}

}  // namespace os
