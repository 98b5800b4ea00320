// Where the template formatter sends its finished lines.
//
// A `LineSink` takes one finished line at a time, without a line end; each
// kind of sink ends the line its own way.
//
// `FileSink` writes the line's characters and then a single "\n" to a stream
// that its owner opened and closes (for a text-mode file of os::open_file
// the line thus ends in "\r\n" on disk). A failed write leaves the stream's
// error flag set (std::ferror) for the owner to test.
#pragma once
#include <cstdio>
#include <string_view>

namespace shop {

class LineSink {
 public:
  virtual ~LineSink() = default;
  virtual void put_line(std::string_view line) = 0;
};

class FileSink final : public LineSink {
 public:
  explicit FileSink(std::FILE* file) : file_(file) {}
  void put_line(std::string_view line) override;

 private:
  std::FILE* file_;
};

}  // namespace shop
