// The archive as a file on disk: the bytes `list_archive` and `unpack_entry`
// read, by positioned reads of one open descriptor (closed on destruction).
#pragma once
#include <memory>

#include "installer/unzip/zip_layout.h"

namespace installer::unzip {

class ArchiveFile final : public ArchiveBytes {
 public:
  // Nothing when the file cannot be opened for reading or is not a regular file.
  static std::unique_ptr<ArchiveFile> open(const char* path);
  ~ArchiveFile() override;
  ArchiveFile(const ArchiveFile&) = delete;
  ArchiveFile& operator=(const ArchiveFile&) = delete;

  long long size() const override { return size_; }
  long long read_at(long long offset, unsigned char* buffer, std::size_t count) const override;

 private:
  ArchiveFile(int fd, long long size) : fd_(fd), size_(size) {}
  int fd_;
  long long size_;
};

}  // namespace installer::unzip
