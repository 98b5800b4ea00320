/*
 * Prepares one process for repeated fuzz runs: start_fuzzing, guarded by the scratch path being
 * empty, silences stdout and turns each process end into a thrown RunEnded, which run_once
 * swallows.
 */
#include "fuzz/harness.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "base/fatal.h"
#include "os/process.h"

namespace {

std::string scratch;

[[noreturn]] void throw_run_ended(int status) { throw RunEnded{status}; }

// With a reporter, the ends of a run neither print nor write "error.log" in
// the working directory; they end through os::end_process like every other end.
void ignore_end_text(base::EndKind, std::string_view) {}

}  // namespace

void remove_scratch() {
  std::error_code ignored;
  std::filesystem::remove_all(scratch, ignored);
}

void start_fuzzing() {
  // The scratch path doubles as the done flag, so the directory, the atexit hook and the
  // redirection happen once.
  if (!scratch.empty()) return;
  std::string pattern = (std::filesystem::temp_directory_path() / "shop-fuzz-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  scratch = pattern + "/";
  std::atexit(remove_scratch);
  // Flushed before dup2 so that text already buffered reaches the old standard output.
  std::fflush(stdout);
  int null_output = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null_output < 0 || ::dup2(null_output, STDOUT_FILENO) < 0) std::abort();
  ::close(null_output);
  os::set_process_end_handler(throw_run_ended);
  base::set_end_reporter(ignore_end_text);
}

void run_once(const std::function<void()>& work) {
  try {
    work();
  } catch (const RunEnded&) {
  }
  std::fflush(stdout);
}

const std::string& scratch_directory() { return scratch; }

void empty_directory(const std::string& path) {
  std::error_code ignored;
  for (const auto& entry : std::filesystem::directory_iterator(path, ignored))
    std::filesystem::remove_all(entry.path(), ignored);
}

std::FILE* memory_stream(const std::uint8_t* data, std::size_t size) {
  static std::string bytes;
  // An empty input gets /dev/null, which reads end of file at once, instead of a zero-length
  // memory stream.
  if (size == 0) return std::fopen("/dev/null", "r");
  bytes.assign(reinterpret_cast<const char*>(data), size);
  return fmemopen(bytes.data(), bytes.size(), "r");
}
