/*
 * Builds the Debian sandbox in a fixed order: check for root, copy the shipped trees into scratch_
 * and make the empty ones while still in the machine's namespaces, then enter() new mount and
 * network namespaces, then bind_copies() over the real paths. The first step that fails sets
 * failure_ and skips the rest, so ok() is false and start() refuses. enter() keeps descriptors of
 * the machine's namespaces and working directory, and the destructor uses them to go back once the
 * servers are stopped.
 */
#include "tests/support/debian_sandbox.h"

#include <fcntl.h>
#include <grp.h>
#include <net/if.h>
#include <pwd.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "tests/support/shell.h"

namespace {

// The shipped trees copied whole (a2enmod keeps its state in
// /var/lib/apache2); the others start empty with the owner and mode the
// packages give them.
const char* const kCopiedTrees[] = {"/etc/lighttpd", "/etc/apache2", "/var/www", "/var/cache/lighttpd",
                                    "/var/lib/apache2"};

// A directory created empty in the scratch copy with the owner, group and mode listed here.
struct EmptyTree {
  const char* path;
  const char* owner;
  const char* group;
  mode_t mode;
};

const EmptyTree kEmptyTrees[] = {
    {"/var/log/lighttpd", "www-data", "www-data", 0750},
    {"/var/log/apache2", "root", "adm", 0750},
    {"/usr/lib/cgi-bin", "root", "root", 0755},
    {"/srv", "root", "root", 0755},
};

// Flattens an absolute path into one scratch name; "/var/log/apache2" becomes "var-log-apache2".
std::string scratch_name(const std::string& path) {
  std::string name = path.substr(1);
  for (char& c : name)
    if (c == '/') c = '-';
  return name;
}

// Reads errno, so it must run right after the call that failed.
std::string errno_text(const std::string& what) { return what + ": " + std::strerror(errno); }

// The loopback of a new network namespace starts down. The flags are read first so that setting UP
// and RUNNING keeps the others.
bool bring_loopback_up() {
  int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  bool up = ioctl(fd, SIOCGIFFLAGS, &request) == 0;
  request.ifr_flags |= IFF_UP | IFF_RUNNING;
  up = up && ioctl(fd, SIOCSIFFLAGS, &request) == 0;
  close(fd);
  return up;
}

}  // namespace

DebianSandbox::DebianSandbox() {
  if (getuid() != 0) {
    failure_ = "the sandbox of the shipped web servers needs root";
    return;
  }
  chmod(scratch_.path().c_str(), 0755);
  for (const char* tree : kCopiedTrees) {
    // cp -a keeps owners, modes and links, so the copy looks to the packages' tools like the
    // original.
    ProcessResult copy = run_shell("cp -a '" + std::string(tree) + "' '" + scratch_.file(scratch_name(tree)) + "'");
    if (copy.status != 0) {
      failure_ = "cannot copy " + std::string(tree) + ": " + copy.err;
      return;
    }
  }
  for (const EmptyTree& tree : kEmptyTrees) {
    std::string copy = scratch_.file(scratch_name(tree.path));
    passwd* owner = getpwnam(tree.owner);
    group* group = getgrnam(tree.group);
    // mkdir's mode is reduced by the umask, so chmod afterwards sets the exact mode. A user or
    // group unknown to the machine fails here too.
    if (mkdir(copy.c_str(), tree.mode) != 0 || !owner || !group ||
        chown(copy.c_str(), owner->pw_uid, group->gr_gid) != 0 || chmod(copy.c_str(), tree.mode) != 0) {
      failure_ = errno_text("cannot prepare " + copy);
      return;
    }
  }
  // Mounts are made only after entering the new namespace, so the machine's view of these paths
  // never changes.
  if (enter()) bind_copies();
}

bool DebianSandbox::enter() {
  // Opened before unshare, so these descriptors still refer to the machine's namespaces and
  // directory.
  machine_mounts_ = open("/proc/self/ns/mnt", O_RDONLY | O_CLOEXEC);
  machine_network_ = open("/proc/self/ns/net", O_RDONLY | O_CLOEXEC);
  machine_cwd_ = open(".", O_PATH | O_DIRECTORY | O_CLOEXEC);
  if (machine_mounts_ < 0 || machine_network_ < 0 || machine_cwd_ < 0) {
    failure_ = errno_text("cannot keep the machine's namespaces");
    return false;
  }
  if (unshare(CLONE_NEWNS | CLONE_NEWNET) != 0) {
    failure_ = errno_text("cannot enter new mount and network namespaces");
    return false;
  }
  // Making every mount private keeps the bind mounts below from propagating back into the
  // machine's mount namespace.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) {
    failure_ = errno_text("cannot make the mounts private");
    return false;
  }
  if (!bring_loopback_up()) {
    failure_ = errno_text("cannot bring the loopback interface up");
    return false;
  }
  return true;
}

bool DebianSandbox::bind_copies() {
  auto bind = [&](const std::string& copy, const char* target) {
    if (mount(copy.c_str(), target, nullptr, MS_BIND, nullptr) == 0) return true;
    failure_ = errno_text(std::string("cannot put a copy over ") + target);
    return false;
  };
  for (const char* tree : kCopiedTrees)
    if (!bind(scratch_.file(scratch_name(tree)), tree)) return false;
  for (const EmptyTree& tree : kEmptyTrees)
    if (!bind(scratch_.file(scratch_name(tree.path)), tree.path)) return false;
  // A fresh tmpfs hides the machine's /run, so its service manager and pid files are not seen.
  if (mount("tmpfs", "/run", "tmpfs", MS_NOSUID | MS_NODEV, "mode=0755") != 0) {
    failure_ = errno_text("cannot put a tmpfs over /run");
    return false;
  }
  passwd* web = getpwnam("www-data");
  // /run/lock gets the sticky, world-writable mode that mkdir alone would lose to the umask;
  // /run/lighttpd belongs to www-data.
  if (mkdir("/run/lock", 01777) != 0 || chmod("/run/lock", 01777) != 0 || mkdir("/run/lighttpd", 0750) != 0 || !web ||
      chown("/run/lighttpd", web->pw_uid, web->pw_gid) != 0) {
    failure_ = errno_text("cannot prepare /run");
    return false;
  }
  return true;
}

bool DebianSandbox::start(const std::string& command, int port) {
  if (!ok()) return false;
  servers_.push_back(std::make_unique<KeptServer>(command, port));
  return servers_.back()->up();
}

// Destroying the KeptServers is what stops their processes.
void DebianSandbox::stop_servers() { servers_.clear(); }

// Servers stop while still inside the namespaces. setns into a mount namespace resets the working
// directory, hence the fchdir. scratch_ is destroyed after this body, so the copies are removed
// from the machine's side.
DebianSandbox::~DebianSandbox() {
  stop_servers();
  if (machine_mounts_ >= 0) {
    setns(machine_mounts_, CLONE_NEWNS);
    close(machine_mounts_);
  }
  if (machine_network_ >= 0) {
    setns(machine_network_, CLONE_NEWNET);
    close(machine_network_);
  }
  if (machine_cwd_ >= 0) {
    int back = fchdir(machine_cwd_);
    (void)back;  // nothing better to do in a destructor
    close(machine_cwd_);
  }
}
