// Running a short shell script for a test fixture (sh -c, in `cwd`, with the
// test's own environment), and mounting a small tmpfs for the tests that
// need a full or read-only file system.
#pragma once
#include <string>

#include "tests/support/process.h"

ProcessResult run_shell(const std::string& script, const std::string& cwd = "");

// A tmpfs mounted at `directory` (which must exist) for the lifetime of the
// object, unmounted however the test ends. Mounting needs root; `mounted()`
// says whether it worked, so that a test can skip with a clear reason.
class TmpfsMount {
 public:
  TmpfsMount(const std::string& directory, const std::string& options);
  ~TmpfsMount();
  TmpfsMount(const TmpfsMount&) = delete;
  TmpfsMount& operator=(const TmpfsMount&) = delete;

  bool mounted() const { return mounted_; }
  // Mounts it again read-only.
  bool make_read_only();

 private:
  std::string directory_;
  bool mounted_ = false;
};
