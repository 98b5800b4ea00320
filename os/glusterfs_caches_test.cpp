/*
 * Checks the two parts of glusterfs_caches_on against fixed texts, and the whole call against a
 * local directory. glusterfs_caches_in gets graph texts, shaped as a client's ".meta" shows them,
 * and command lines built by command_line. glusterfs_mount_point gets one mountinfo table that
 * mixes matching and non-matching entries. Each table case carries its own name, so a failing
 * expectation says which case broke.
 */
#include "os/glusterfs_caches.h"

#include <gtest/gtest.h>

#include "tests/support/scratch_dir.h"

namespace {

using Names = std::vector<std::string>;

// The active graph of a client of a volume with Gluster's default options,
// as its ".meta" shows it (options left out), and the same volume after
// "gluster volume set V group db-workload".
constexpr const char* kDefaultGraph =
    "volume shop-client-0\n    type protocol/client\nend-volume\n\n"
    "volume shop-replicate-0\n    type cluster/replicate\n    subvolumes shop-client-0\nend-volume\n\n"
    "volume shop-write-behind\n    type performance/write-behind\nend-volume\n\n"
    "volume shop-open-behind\n    type performance/open-behind\nend-volume\n\n"
    "volume shop-quick-read\n    type performance/quick-read\nend-volume\n\n"
    "volume shop-md-cache\n    type performance/md-cache\nend-volume\n\n"
    "volume shop\n    type debug/io-stats\nend-volume\n";
// None of its translator types is a cache that the reader names, so this graph adds no names and
// only the command line decides the result.
constexpr const char* kDatabaseGraph =
    "volume shop-client-0\n    type protocol/client\nend-volume\n\n"
    "volume shop-open-behind\n    type performance/open-behind\nend-volume\n\n"
    "volume shop-io-threads\n    type performance/io-threads\nend-volume\n\n"
    "volume shop\n    type debug/io-stats\nend-volume\n";

// Wraps the options in the "Cmdlinestr" text the client shows. Each option string must end with a
// space because it is spliced in before "--process-name"; command_line("") gives ".../glusterfs
// --process-name fuse ...".
std::string command_line(const std::string& options) {
  return "{ \n  \"Cmdlinestr\": \"/usr/sbin/glusterfs " + options +
         "--process-name fuse --volfile-server=web1 --volfile-id=/shop /srv/shop\"\n}";
}

// Expected names come in the header's order: the volume options first, then attribute-timeout,
// entry-timeout, negative-timeout and fopen-keep-cache. The default case lists both timeouts
// because, when they are not given, they are 1 second.
TEST(GlusterfsCaches, NamesTheCachesThatAreOnBySettingThatTurnsThemOff) {
  struct Case {
    const char* name;
    std::string volfile;
    std::string command_line;
    Names on;
  };
  // Both kernel timeouts are set to 0, so only the graph and the options each case adds can name
  // anything.
  const std::string uncached = "--attribute-timeout=0 --entry-timeout=0 ";
  // "a volume named after a cache" shows that matching goes by the "type" line and not by the
  // volume's name. "no command line" shows that an empty command line names no mount option,
  // although the defaults would be on.
  const Case cases[] = {
      {"default volume and mount",
       kDefaultGraph,
       command_line(""),
       {"performance.stat-prefetch", "performance.quick-read", "attribute-timeout", "entry-timeout"}},
      {"db-workload, mounted without kernel caches", kDatabaseGraph, command_line(uncached), {}},
      {"data and name caches of the client",
       std::string(kDatabaseGraph) + "volume shop-io-cache\n    type performance/io-cache\nend-volume\n"
                                     "volume shop-nl-cache\n    type performance/nl-cache\nend-volume\n",
       command_line(uncached),
       {"performance.io-cache", "performance.nl-cache"}},
      {"a volume named after a cache",
       "volume md-cache\n    type performance/write-behind\nend-volume\n",
       command_line(uncached),
       {}},
      {"timeouts written apart and as decimals",
       kDatabaseGraph,
       command_line("--attribute-timeout 0 --entry-timeout=0.000 "),
       {}},
      {"a short timeout is still a cache",
       kDatabaseGraph,
       command_line("--attribute-timeout=0.5 --entry-timeout=0 "),
       {"attribute-timeout"}},
      {"only the last of an option counts",
       kDatabaseGraph,
       command_line("--attribute-timeout=0 --entry-timeout=0 --attribute-timeout=2 "),
       {"attribute-timeout"}},
      {"cached misses and kept pages",
       kDatabaseGraph,
       command_line(uncached + "--negative-timeout=10 --fopen-keep-cache "),
       {"negative-timeout", "fopen-keep-cache"}},
      {"switches off", kDatabaseGraph, command_line(uncached + "--negative-timeout=0 --fopen-keep-cache=false "), {}},
      {"an option of a longer name", kDatabaseGraph, command_line(uncached + "--fopen-keep-cache-x=yes "), {}},
      {"no command line tells nothing of the kernel",
       kDefaultGraph,
       "",
       {"performance.stat-prefetch", "performance.quick-read"}},
  };
  for (const Case& c : cases) EXPECT_EQ(os::glusterfs_caches_in(c.volfile, c.command_line), c.on) << c.name;
}

// Each entry gives major:minor in the third field, the root within the volume in the fourth and
// the mount point in the fifth, with the file-system type after " - ".
TEST(GlusterfsCaches, FindsTheMountPointOfTheDevice) {
  const std::string mountinfo =
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "46 22 0:41 / /srv/shop rw,relatime shared:12 - fuse.glusterfs web1:/shop rw,user_id=0\n"
      "47 22 0:42 / /srv/web\\040shop rw,relatime - fuse.glusterfs web1:/shop rw,user_id=0\n"
      "48 22 0:43 /sub /srv/bound rw,relatime - fuse.glusterfs web1:/shop rw,user_id=0\n"
      "49 22 0:44 / /srv/sshfs rw,relatime - fuse.sshfs host:/ rw,user_id=0\n";
  struct Case {
    unsigned minor;
    std::optional<std::string> mount_point;
  };
  // Minor 42 has "\040" in its mount point, which comes back as a space. Minor 43 mounts "/sub"
  // and not the volume's root, so it does not count.
  const Case cases[] = {
      {41, "/srv/shop"},  {42, "/srv/web shop"}, {43, std::nullopt},  // a directory of the volume bound elsewhere
      {44, std::nullopt},                                             // another FUSE file system
      {45, std::nullopt},                                             // not in the table
  };
  // Every FUSE entry has major 0, so only the minor picks the entry.
  for (const Case& c : cases) EXPECT_EQ(os::glusterfs_mount_point(mountinfo, 0, c.minor), c.mount_point) << c.minor;
  // 8:1 is in the table, but its type is ext4 and not fuse.glusterfs.
  EXPECT_EQ(os::glusterfs_mount_point(mountinfo, 8, 1), std::nullopt) << "ext4";
}

// A scratch directory lies on a local file system, so no GlusterFS mount holds it and no cache is
// named.
TEST(GlusterfsCaches, LocalDirectoryHasNone) {
  ScratchDir dir;
  EXPECT_EQ(os::glusterfs_caches_on(dir.path() + "/"), Names{});
}

}  // namespace
