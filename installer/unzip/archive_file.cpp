/*
 * Opens an archive read-only, refuses anything that is not a regular file, records its size from
 * fstat, and serves positioned reads from that one descriptor until destruction closes it.
 */
#include "installer/unzip/archive_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>

namespace installer::unzip {

std::unique_ptr<ArchiveFile> ArchiveFile::open(const char* path) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat status {};
  // Directories and devices are refused along with fstat failures, and the descriptor is closed
  // before returning.
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  return std::unique_ptr<ArchiveFile>(new ArchiveFile(fd, status.st_size));
}

ArchiveFile::~ArchiveFile() { ::close(fd_); }

// Retries after EINTR and loops over short reads. At end of file it returns what it got: asking
// for 100 bytes 20 bytes before the end returns 20. It returns -1 for a negative offset or a read
// error.
long long ArchiveFile::read_at(long long offset, unsigned char* buffer, std::size_t count) const {
  if (offset < 0) return -1;
  std::size_t done = 0;
  while (done < count) {
    ssize_t got = pread(fd_, buffer + done, count - done, static_cast<off_t>(offset) + static_cast<off_t>(done));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return -1;
    if (got == 0) break;
    done += static_cast<std::size_t>(got);
  }
  return static_cast<long long>(done);
}

}  // namespace installer::unzip
