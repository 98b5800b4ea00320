// FATCheck: does the volume keep per-user rights?
#include <sys/statfs.h>
#include <sys/xattr.h>

#include <cerrno>
#include <string>

#include "installer/setup/setup_api.h"
#include "installer/setup/text_argument.h"

// The C entry points stand outside the library's namespace.
namespace setup = installer::setup;

namespace {

// Magic numbers of the FAT family as statfs reports them (linux/magic.h).
constexpr unsigned long kMsdosMagic = 0x4d44;  // msdos and vfat
constexpr unsigned long kExfatMagic = 0x2011BAB0;

// The path itself when it exists, else its nearest existing parent.
std::string nearest_existing(std::string path) {
  struct statfs volume {};
  while (::statfs(path.c_str(), &volume) != 0) {
    if (errno != ENOENT) return {};
    std::string::size_type slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    path = slash == 0 ? "/" : path.substr(0, slash);
  }
  return path;
}

// A volume without support answers "not supported" for the access ACL's
// attribute; one with support answers with the ACL or with "no such data".
bool refuses_access_control_lists(const std::string& path) {
  if (::getxattr(path.c_str(), "system.posix_acl_access", nullptr, 0) >= 0) return false;
  return errno == ENOTSUP || errno == EOPNOTSUPP;
}

}  // namespace

extern "C" int FATCheck(const char* path) {
  if (!setup::is_text_argument(path) || *path == '\0') return 0;
  std::string existing = nearest_existing(path);
  if (existing.empty()) return 0;
  struct statfs volume {};
  if (::statfs(existing.c_str(), &volume) != 0) return 0;
  unsigned long type = static_cast<unsigned long>(volume.f_type);
  if (type == kMsdosMagic || type == kExfatMagic) return 1;
  return refuses_access_control_lists(existing) ? 1 : 0;
}
