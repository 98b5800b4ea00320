// The caches of a GlusterFS mount that keep one web server from seeing what
// another wrote.
//
// Several web servers may share one database directory on a replicated
// GlusterFS volume that each mounts with a client of its own. The lock on the
// directory's lock file holds across the clients, but a run reads what the
// last holder wrote only if no cache of its own client or kernel answers in
// the volume's place. `glusterfs_caches_on` names the caches of that kind
// that are on for the mount that holds `directory` (a path in the program's
// notation, reached as file.h reaches it), each by the setting that turns it
// off: the volume options performance.stat-prefetch, performance.quick-read,
// performance.io-cache and performance.nl-cache (the client translators
// md-cache, quick-read, io-cache and nl-cache), and the mount options
// attribute-timeout and entry-timeout (on unless 0; 1 second by default),
// negative-timeout (unless 0, its default) and fopen-keep-cache. It reads the
// mount table and what the client tells of itself under the mount's ".meta":
// the active graph's volume file and the client's command line. Empty when
// the directory is not on a GlusterFS mount, or the client does not tell.
//
// The two parts, apart for tests: `glusterfs_mount_point` finds the mount
// point of the "fuse.glusterfs" entry of a mountinfo text for the device
// major:minor (octal escapes undone); `glusterfs_caches_in` reads the caches
// from a volume file and a command line.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace os {

std::vector<std::string> glusterfs_caches_on(std::string_view directory);

std::optional<std::string> glusterfs_mount_point(std::string_view mountinfo, unsigned major, unsigned minor);
std::vector<std::string> glusterfs_caches_in(std::string_view volfile, std::string_view command_line);

}  // namespace os
