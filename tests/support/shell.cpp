/*
 * Runs sh -c scripts through run_process and mounts a tmpfs with mount(2), unmounting it when the
 * object goes.
 */
#include "tests/support/shell.h"

#include <sys/mount.h>

ProcessResult run_shell(const std::string& script, const std::string& cwd) {
  ProcessSpec command;
  command.argv = {"/bin/sh", "-c", script};
  command.env = inherited_environment();
  command.cwd = cwd;
  return run_process(command);
}

TmpfsMount::TmpfsMount(const std::string& directory, const std::string& options) : directory_(directory) {
  mounted_ = mount("tmpfs", directory.c_str(), "tmpfs", 0, options.c_str()) == 0;
}

bool TmpfsMount::make_read_only() {
  return mounted_ && mount("tmpfs", directory_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

TmpfsMount::~TmpfsMount() {
  // MNT_DETACH unmounts lazily, so files still open under the mount do not make the unmount fail.
  if (mounted_) umount2(directory_.c_str(), MNT_DETACH);
}
