#include "os/signal_cleanup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <string>

#include "os/anchored_directory.h"

namespace os {
namespace {

constexpr int kEndingSignals[] = {SIGHUP, SIGINT, SIGPIPE, SIGTERM, SIGXCPU, SIGXFSZ};

struct Record {
  volatile std::sig_atomic_t in_use = 0;
  int descriptor = -1;
  int directory = AT_FDCWD;            // a descriptor of the record's own, or AT_FDCWD
  char name[kSignalCleanupName] = {};  // relative to `directory`
};

// Read by the handler, so never destroyed. Made with the first record, before
// the handler is installed: a run that records no file does not carry its
// 64 KB among the pages it touches.
Record* records = nullptr;

void wipe(int descriptor, off_t size) {
  static const char zeros[4096] = {};
  for (off_t at = 0; at < size;) {
    size_t chunk = size - at < static_cast<off_t>(sizeof zeros) ? static_cast<size_t>(size - at) : sizeof zeros;
    ssize_t written = ::pwrite(descriptor, zeros, chunk, at);
    if (written <= 0) return;
    at += written;
  }
}

void remove_recorded_files(int signal_number) {
  const int saved_errno = errno;
  for (std::size_t i = 0; i < kSignalCleanupFiles; ++i) {
    const Record& record = records[i];
    if (!record.in_use) continue;
    struct stat claimed {
    }, named{};
    if (::fstat(record.descriptor, &claimed) != 0 ||
        ::fstatat(record.directory, record.name, &named, AT_SYMLINK_NOFOLLOW) != 0 || claimed.st_dev != named.st_dev ||
        claimed.st_ino != named.st_ino)
      continue;
    ::unlinkat(record.directory, record.name, 0);
    wipe(record.descriptor, claimed.st_size);
  }
  errno = saved_errno;
  // SA_RESETHAND gave the signal its default action back: raised again, it
  // ends the process once this handler returns, if not at once.
  ::raise(signal_number);
}

void install_handler() {
  struct sigaction action {};
  action.sa_handler = remove_recorded_files;
  action.sa_flags = SA_RESETHAND;
  sigemptyset(&action.sa_mask);
  for (int signal_number : kEndingSignals) sigaddset(&action.sa_mask, signal_number);
  for (int signal_number : kEndingSignals) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) continue;
    ::sigaction(signal_number, &action, nullptr);
  }
}

}  // namespace

int remove_on_signal(std::string_view path, FileClaim claim) {
  if (!records) {
    records = new Record[kSignalCleanupFiles];
    install_handler();
  }
  if (path.find('\0') != std::string_view::npos) return -1;
  const std::optional<Location> location = locate(path);
  if (!location) return -1;
  const std::string_view name = location->name();
  if (name.size() >= kSignalCleanupName) return -1;
  for (std::size_t i = 0; i < kSignalCleanupFiles; ++i) {
    Record& record = records[i];
    if (record.in_use) continue;
    // The location's directory may go with it: the record keeps a descriptor
    // of its own.
    const int directory =
        location->directory() == AT_FDCWD ? AT_FDCWD : ::fcntl(location->directory(), F_DUPFD_CLOEXEC, 0);
    if (directory == -1) return -1;
    record.descriptor = claim.descriptor;
    record.directory = directory;
    std::memcpy(record.name, name.data(), name.size() + 1);
    std::atomic_signal_fence(std::memory_order_seq_cst);
    record.in_use = 1;
    return static_cast<int>(i);
  }
  return -1;
}

void keep_on_signal(int record) {
  if (!records || record < 0 || record >= static_cast<int>(kSignalCleanupFiles)) return;
  records[record].in_use = 0;
  std::atomic_signal_fence(std::memory_order_seq_cst);
  if (records[record].directory != AT_FDCWD) ::close(records[record].directory);
  records[record].directory = AT_FDCWD;
}

}  // namespace os
