#include "os/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "os/anchored_directory.h"
#include "os/write_all.h"

namespace os {
namespace {

struct OpenMode {
  int flags = 0;
  bool text = true;
  std::string stdio_mode;  // what fdopen/fopencookie accept: r, w, a with + and b
  bool valid = false;
};

OpenMode parse_mode(const char* mode) {
  OpenMode parsed;
  bool plus = false;
  bool exclusive = false;
  char base = mode[0];
  for (const char* m = mode + 1; *m; ++m) {
    if (*m == '+')
      plus = true;
    else if (*m == 'b')
      parsed.text = false;
    else if (*m == 'x')
      exclusive = true;
    else if (*m != 't')
      return parsed;
  }
  switch (base) {
    case 'r':
      parsed.flags = plus ? O_RDWR : O_RDONLY;
      break;
    case 'w':
      parsed.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
      break;
    case 'a':
      parsed.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
      break;
    default:
      return parsed;
  }
  if (exclusive) parsed.flags |= O_EXCL;
  parsed.flags |= O_CLOEXEC;
  parsed.stdio_mode = std::string(1, base) + (plus ? "+" : "") + (parsed.text ? "" : "b");
  parsed.valid = true;
  return parsed;
}

// A text-mode stream over a file descriptor: "\n" goes out as "\r\n"; a "\r"
// read right before "\n" is dropped. Positions are byte offsets in the file.
// The read buffer is made at the first read: a stream that is only written
// (standard output, a log) or never used carries none.
constexpr size_t kTextReadChunk = 8192;

struct TextFile {
  int fd = -1;
  bool owns_fd = false;
  std::unique_ptr<char[]> raw;  // kTextReadChunk bytes once read from
  size_t raw_pos = 0;
  size_t raw_len = 0;
  bool held_cr = false;  // a "\r" read at the end of a chunk, not yet judged
  TextFile* previous = nullptr;
  TextFile* next = nullptr;
};

// Every open text stream, linked from a plain global: standard output stays
// open until the process ends, and its state must stay reachable (and
// flushable) to the very end, whatever runs at exit.
TextFile* open_text_files = nullptr;

TextFile* new_text_file(int fd, bool owns_fd) {
  auto* file = new TextFile;
  file->fd = fd;
  file->owns_fd = owns_fd;
  file->next = open_text_files;
  if (open_text_files) open_text_files->previous = file;
  open_text_files = file;
  return file;
}

void delete_text_file(TextFile* file) {
  (file->previous ? file->previous->next : open_text_files) = file->next;
  if (file->next) file->next->previous = file->previous;
  delete file;
}

ssize_t text_read(void* cookie, char* out, size_t size) {
  auto* file = static_cast<TextFile*>(cookie);
  size_t produced = 0;
  for (;;) {
    if (file->raw_pos == file->raw_len) {
      // Not cleared, so that a short read touches few pages: only
      // raw[raw_pos, raw_len) is ever read.
      if (!file->raw) file->raw = std::make_unique_for_overwrite<char[]>(kTextReadChunk);
      ssize_t n = ::read(file->fd, file->raw.get(), kTextReadChunk);
      if (n < 0) {
        if (errno == EINTR) continue;
        return produced > 0 ? static_cast<ssize_t>(produced) : -1;
      }
      if (n == 0) {
        if (file->held_cr && produced < size) {
          file->held_cr = false;
          out[produced++] = '\r';
        }
        return static_cast<ssize_t>(produced);
      }
      file->raw_pos = 0;
      file->raw_len = static_cast<size_t>(n);
    }
    while (produced < size && file->raw_pos < file->raw_len) {
      char c = file->raw[file->raw_pos];
      if (file->held_cr) {
        file->held_cr = false;
        if (c != '\n') {
          out[produced++] = '\r';
          continue;
        }
      }
      ++file->raw_pos;
      if (c == '\r') {
        file->held_cr = true;
        continue;
      }
      out[produced++] = c;
    }
    if (produced > 0) return static_cast<ssize_t>(produced);
  }
}

// The high bit of each byte of `word` (eight bytes as they lie in memory)
// that is a line feed, and no other bit; exact, since no carry crosses a
// byte.
std::uint64_t line_feed_bits(std::uint64_t word) {
  constexpr std::uint64_t kLowBits = 0x7f7f7f7f7f7f7f7f;
  const std::uint64_t zero_where_line_feed = word ^ (0x0101010101010101 * '\n');
  return ~(((zero_where_line_feed & kLowBits) + kLowBits) | zero_where_line_feed | kLowBits);
}

// How many of the eight bytes come before the first line feed, given its bits.
size_t bytes_before(std::uint64_t line_feeds) {
  const int bit =
      std::endian::native == std::endian::little ? std::countr_zero(line_feeds) : std::countl_zero(line_feeds);
  return static_cast<size_t>(bit / 8);
}

ssize_t text_write(void* cookie, const char* data, size_t size) {
  auto* file = static_cast<TextFile*>(cookie);
  // Translated a piece at a time, eight bytes at once where they hold no line
  // feed; there is always room for one more step (at most eight bytes plus
  // the carriage return).
  char translated[16 * 1024];
  constexpr size_t kStep = 16;
  char* out = translated;
  const char* at = data;
  const char* const end = data + size;
  while (at < end) {
    if (out > translated + sizeof translated - kStep) {
      if (!write_all(file->fd, std::string_view(translated, static_cast<size_t>(out - translated)))) return -1;
      out = translated;
    }
    std::uint64_t word;
    if (end - at < 8) {
      if (*at == '\n') *out++ = '\r';
      *out++ = *at++;
      continue;
    }
    std::memcpy(&word, at, 8);
    std::memcpy(out, at, 8);
    const std::uint64_t line_feeds = line_feed_bits(word);
    if (line_feeds == 0) {
      out += 8;
      at += 8;
      continue;
    }
    // The bytes before the first line feed are in place already.
    const size_t before = bytes_before(line_feeds);
    out += before;
    *out++ = '\r';
    *out++ = '\n';
    at += before + 1;
  }
  return write_all(file->fd, std::string_view(translated, static_cast<size_t>(out - translated)))
             ? static_cast<ssize_t>(size)
             : -1;
}

int text_seek(void* cookie, off64_t* offset, int whence) {
  auto* file = static_cast<TextFile*>(cookie);
  off64_t target;
  if (whence == SEEK_CUR) {
    off64_t here = ::lseek(file->fd, 0, SEEK_CUR);
    if (here < 0) return -1;
    target = here - static_cast<off64_t>(file->raw_len - file->raw_pos) - (file->held_cr ? 1 : 0) + *offset;
  } else {
    target = *offset;
  }
  off64_t result = ::lseek(file->fd, target, whence == SEEK_END ? SEEK_END : SEEK_SET);
  if (result < 0) return -1;
  file->raw_pos = file->raw_len = 0;
  file->held_cr = false;
  *offset = result;
  return 0;
}

int text_close(void* cookie) {
  auto* file = static_cast<TextFile*>(cookie);
  int status = file->owns_fd ? ::close(file->fd) : 0;
  delete_text_file(file);
  return status;
}

std::FILE* open_text_stream(int fd, bool owns_fd, const std::string& mode) {
  TextFile* file = new_text_file(fd, owns_fd);
  cookie_io_functions_t io{text_read, text_write, text_seek, text_close};
  std::FILE* stream = ::fopencookie(file, mode.c_str(), io);
  if (!stream) delete_text_file(file);
  return stream;
}

// Takes the group's and others' rights off a regular file; a device or pipe
// keeps its own.
bool keep_to_owner(int fd) {
  struct stat status;
  if (::fstat(fd, &status) != 0) return false;
  if (!S_ISREG(status.st_mode) || (status.st_mode & 077) == 0) return true;
  return ::fchmod(fd, status.st_mode & 07700) == 0;
}

std::FILE* open_stream(std::string_view path, const char* mode, unsigned permissions, bool owner_only,
                       Links links = Links::kFollow) {
  OpenMode parsed = parse_mode(mode);
  if (!parsed.valid) {
    errno = EINVAL;
    return nullptr;
  }
  const std::optional<Location> location = locate(path);
  if (!location) return nullptr;
  const int flags = parsed.flags | (links == Links::kRefuse ? O_NOFOLLOW : 0);
  int fd = location->open(flags, permissions & kNoRightsForOthers);
  if (fd < 0) return nullptr;
  if (owner_only && !keep_to_owner(fd)) {
    int saved = errno;
    ::close(fd);
    errno = saved;
    return nullptr;
  }
  std::FILE* stream =
      parsed.text ? open_text_stream(fd, true, parsed.stdio_mode) : ::fdopen(fd, parsed.stdio_mode.c_str());
  if (!stream) {
    int saved = errno;
    ::close(fd);
    errno = saved;
  }
  return stream;
}

}  // namespace

std::FILE* open_file(std::string_view path, const char* mode, unsigned permissions) {
  return open_stream(path, mode, permissions, false);
}

std::FILE* open_owner_only_file(std::string_view path, const char* mode, Links links) {
  return open_stream(path, mode, 0600, true, links);
}

bool file_exists(std::string_view path) {
  const std::optional<Location> location = locate(path);
  struct stat facts;
  return location && ::fstatat(location->directory(), location->name(), &facts, AT_SYMLINK_NOFOLLOW) == 0;
}

bool remove_file(std::string_view path) {
  const std::optional<Location> location = locate(path);
  return location && ::unlinkat(location->directory(), location->name(), 0) == 0;
}

bool rename_file(std::string_view from, std::string_view to) {
  const std::optional<Location> old_place = locate(from);
  const std::optional<Location> new_place = locate(to);
  return old_place && new_place &&
         ::renameat(old_place->directory(), old_place->name(), new_place->directory(), new_place->name()) == 0;
}

void use_text_mode_standard_streams() {
  if (std::FILE* in = open_text_stream(STDIN_FILENO, false, "r")) stdin = in;
  if (std::FILE* out = open_text_stream(STDOUT_FILENO, false, "w")) stdout = out;
}

}  // namespace os
