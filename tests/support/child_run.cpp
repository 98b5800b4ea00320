/*
 * Wraps run_child: the child changes into cwd, or into a scratch directory that lives for this
 * call, switches to text-mode standard streams, runs body, flushes, and exits 0. A failed chdir
 * exits 126.
 */
#include "tests/support/child_run.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "os/file.h"
#include "tests/support/scratch_dir.h"

ProcessResult run_in_child(const std::function<void()>& body, const std::string& cwd, const std::string& input) {
  ScratchDir scratch;  // where the child works unless told otherwise
  return run_child(
      [&] {
        if (chdir(cwd.empty() ? scratch.path().c_str() : cwd.c_str()) != 0) _exit(126);
        os::use_text_mode_standard_streams();
        body();
        std::fflush(nullptr);
        std::exit(0);
      },
      input);
}
