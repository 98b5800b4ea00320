#include "os/file.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>

#include "os/durable.h"
#include "os/path.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(HostPath, OnlyBackslashesChange) {
  EXPECT_EQ(os::host_path("C:\\shop\\db\\user.dbf"), "C:/shop/db/user.dbf");
  EXPECT_EQ(os::host_path("/srv/shop/db/"), "/srv/shop/db/");
  EXPECT_EQ(os::host_path("a b\\c.d"), "a b/c.d");
}

// The scratch directory, padded with "./" so that the path of `name` in it
// has exactly `length` characters.
std::string padded_path(const ScratchDir& dir, const std::string& name, std::size_t length) {
  std::string path = dir.path() + "/";
  while (path.size() + name.size() + 2 <= length) path += "./";
  if (path.size() + name.size() < length) path += "/";
  return path + name;
}

TEST(HostPath, LongerThanTheLimitIsRefusedEverywhere) {
  ScratchDir dir;
  const std::string fits = padded_path(dir, "f", os::kPathMaxChars);
  const std::string too_long = padded_path(dir, "f", os::kPathMaxChars + 1);
  ASSERT_EQ(fits.size(), os::kPathMaxChars);
  ASSERT_EQ(too_long.size(), os::kPathMaxChars + 1);

  errno = 0;
  EXPECT_EQ(os::host_path(too_long), std::nullopt);
  EXPECT_EQ(errno, ENAMETOOLONG);
  errno = 0;
  EXPECT_EQ(os::open_file(too_long, "w"), nullptr);
  EXPECT_EQ(errno, ENAMETOOLONG);
  EXPECT_FALSE(file_exists(dir.file("f"))) << "nothing is created";

  std::FILE* file = os::open_file(fits, "w");
  ASSERT_NE(file, nullptr) << "a path of exactly the limit opens";
  std::fclose(file);
  EXPECT_FALSE(os::rename_file(too_long, fits));
  EXPECT_FALSE(os::rename_file(fits, too_long));
  EXPECT_FALSE(os::remove_file(too_long));
  EXPECT_TRUE(file_exists(dir.file("f"))) << "neither renamed nor removed";
  EXPECT_TRUE(os::remove_file(fits));
}

TEST(TextMode, WritesCrLfAndReadsItBack) {
  ScratchDir dir;
  std::string path = dir.path() + "\\log.txt";  // the program's own notation
  std::FILE* out = os::open_file(path, "w");
  ASSERT_NE(out, nullptr);
  std::fputs("one\ntwo\r\n\nlone\rcr", out);
  std::fclose(out);
  EXPECT_EQ(read_file(dir.file("log.txt")), "one\r\ntwo\r\r\n\r\nlone\rcr");

  std::FILE* in = os::open_file(path, "r");
  ASSERT_NE(in, nullptr);
  char text[64] = {};
  std::size_t n = std::fread(text, 1, sizeof text, in);
  std::fclose(in);
  EXPECT_EQ(std::string(text, n), "one\ntwo\r\n\nlone\rcr");
}

TEST(TextMode, CarriageReturnAtAChunkBoundary) {
  ScratchDir dir;
  // Long enough that a "\r\n" pair straddles the reader's internal chunks.
  std::string raw;
  for (int i = 0; i < 5000; ++i) raw += "ab\r\n";
  raw += "\r";
  write_file(dir.file("big.txt"), raw);
  std::FILE* in = os::open_file(dir.file("big.txt"), "r");
  ASSERT_NE(in, nullptr);
  std::string got;
  int c;
  while ((c = std::fgetc(in)) != EOF) got += static_cast<char>(c);
  std::fclose(in);
  std::string expected;
  for (int i = 0; i < 5000; ++i) expected += "ab\n";
  EXPECT_EQ(got, expected + "\r");
}

// Large writes are translated in pieces, eight bytes at a time where they
// hold no line feed: line feeds at every position of such a piece, bytes
// that differ from a line feed in one bit, runs longer than a piece, and
// text made only of line feeds (twice its size when stored).
TEST(TextMode, LargeWritesStoreEachLineFeedAsCrLf) {
  std::string every_offset;
  for (int length = 0; length < 20; ++length) every_offset += std::string(static_cast<std::size_t>(length), 'x') + "\n";
  std::string near_misses;
  for (int i = 0; i < 3000; ++i)
    near_misses += std::string("\x8a\x0b\x08\x0a\x2a\x00\x0e\xfa\x1a", 9).substr(static_cast<std::size_t>(i % 9));
  const std::string texts[] = {
      std::string(40000, '\n'),
      std::string(40000, 'a') + "\n" + std::string(40000, 'b'),
      every_offset + every_offset + every_offset,
      near_misses,
      "no line feed",
  };
  for (const std::string& text : texts) {
    ScratchDir dir;
    std::FILE* out = os::open_file(dir.file("out.txt"), "w");
    ASSERT_NE(out, nullptr);
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), out), text.size());
    std::fputs("\nend", out);
    ASSERT_EQ(std::fclose(out), 0);
    std::string expected;
    for (char c : text + "\nend") expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(read_file(dir.file("out.txt")), expected) << text.substr(0, 40);
  }
}

TEST(BinaryMode, BytesUntouched) {
  ScratchDir dir;
  std::FILE* out = os::open_file(dir.file("t.bin"), "wb");
  ASSERT_NE(out, nullptr);
  std::fwrite("a\nb\r\n", 1, 5, out);
  std::fclose(out);
  EXPECT_EQ(read_file(dir.file("t.bin")), "a\nb\r\n");
  std::FILE* update = os::open_file(dir.file("t.bin"), "r+b");
  ASSERT_NE(update, nullptr);
  std::fseek(update, 1, SEEK_SET);
  std::fputc('X', update);
  std::fclose(update);
  EXPECT_EQ(read_file(dir.file("t.bin")), "aXb\r\n");
}

TEST(OpenModes, ExclusiveAppendAndFailures) {
  ScratchDir dir;
  EXPECT_EQ(os::open_file(dir.file("missing"), "r"), nullptr);
  EXPECT_EQ(os::open_file(dir.file("x"), "q"), nullptr);
  std::FILE* created = os::open_file(dir.file("once"), "wbx", 0600);
  ASSERT_NE(created, nullptr);
  std::fclose(created);
  EXPECT_EQ(os::open_file(dir.file("once"), "wbx"), nullptr);
  for (int i = 0; i < 2; ++i) {
    std::FILE* log = os::open_file(dir.file("app"), "a");
    ASSERT_NE(log, nullptr);
    std::fputs("line\n", log);
    std::fclose(log);
  }
  EXPECT_EQ(read_file(dir.file("app")), "line\r\nline\r\n");
  EXPECT_TRUE(os::remove_file(dir.file("app")));
  EXPECT_FALSE(file_exists(dir.file("app")));
}

// A name that cannot be opened may still be taken: a link that leads nowhere
// exists, and a file of that name must not be created through it.
TEST(Entries, ExistenceAndSync) {
  ScratchDir dir;
  std::filesystem::create_symlink(dir.file("nowhere"), dir.file("link"));
  EXPECT_TRUE(os::file_exists(dir.path() + "\\link"));
  EXPECT_FALSE(os::file_exists(dir.file("nowhere")));

  std::FILE* file = os::open_file(dir.file("t.bin"), "wb");
  ASSERT_NE(file, nullptr);
  std::fputs("unflushed", file);
  EXPECT_TRUE(os::sync_file(file));
  EXPECT_EQ(read_file(dir.file("t.bin")), "unflushed");
  std::fclose(file);
  EXPECT_TRUE(os::sync_directory(dir.path() + "\\"));
  EXPECT_FALSE(os::sync_directory(dir.file("nowhere")));
  EXPECT_FALSE(os::sync_directory(dir.file("t.bin")));
}

}  // namespace
