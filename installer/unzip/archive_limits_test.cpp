// Hostile archives, each built here for the fault it shows: an entry that
// inflates past its declared size, declared sizes far beyond what the
// archive can hold, entries that share their bytes, and modes that would
// open the files to others.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "installer/package/extract.h"
#include "installer/unzip/unzip.h"
#include "tests/support/file_tree.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace installer {
namespace {

void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i) & 0xFF);
}

// Makes archive.zip in `scratch` with Python's zipfile from the body of a
// `with zipfile.ZipFile('archive.zip', 'w', zipfile.ZIP_DEFLATED) as z:`.
std::string python_archive(const ScratchDir& scratch, const std::string& body) {
  const std::string script =
      "python3 - <<'PY'\nimport zipfile\n"
      "with zipfile.ZipFile('archive.zip', 'w', zipfile.ZIP_DEFLATED) as z:\n" +
      body + "PY\n";
  EXPECT_EQ(run_shell(script, scratch.path()).status, 0) << body;
  return scratch.file("archive.zip");
}

std::string fresh_target(const ScratchDir& scratch) {
  const std::string target = scratch.file("target");
  std::filesystem::create_directory(target);
  return target;
}

TEST(ArchiveLimits, AnEntryStopsAtItsDeclaredSize) {
  ScratchDir scratch;
  std::string archive = python_archive(scratch,
                                       "    z.writestr('liar.bin', bytes(4 * 1024 * 1024))\n"
                                       "    z.writestr('honest.txt', 'honest')\n");
  std::string bytes = read_file(archive);
  const std::size_t central = bytes.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  put_u32(bytes, central + 24, 100);  // the first entry now declares 100 bytes
  write_file(archive, bytes);

  const std::string target = fresh_target(scratch);
  PackageArchive zip;
  long long most_written = 0;
  zip.on_progress = [&](int action, const std::string& name, long long size) {
    if (action == kUnzipEntryProgress && name == "liar.bin") most_written = std::max(most_written, size);
  };
  ExtractOutcome outcome = extract_package(zip, archive, target);

  EXPECT_EQ(outcome.result, 3);
  EXPECT_EQ(outcome.extracted_count, 1);
  EXPECT_NE(outcome.error_text.find("more bytes than declared: liar.bin"), std::string::npos) << outcome.error_text;
  EXPECT_LE(most_written, 100) << "bytes beyond the declared size were written";
  FileTree written = snapshot_tree(target);
  EXPECT_EQ(written.size(), 1u) << "no hidden file is left behind";
  EXPECT_EQ(written["honest.txt"].bytes, "honest");
}

// 100 times the archive plus 16 MiB: a small archive may still hold a large
// file of blanks, but a deflate bomb (up to 1032 times) never passes.
TEST(ArchiveLimits, DeclaredSizesFarBeyondTheArchiveAreNotUnpacked) {
  struct Case {
    const char* what;
    const char* body;
    int result;
  } cases[] = {
      {"10 MiB of zeros in a few kilobytes", "    z.writestr('zeros', bytes(10 << 20))\n", 0},
      {"64 MiB of zeros in some 64 kilobytes", "    z.writestr('zeros', bytes(64 << 20))\n", 3},
      {"the same spread over many entries",
       "    for i in range(64):\n        z.writestr('zeros%d' % i, bytes(1 << 20))\n", 3},
  };
  for (const Case& c : cases) {
    ScratchDir scratch;
    const std::string archive = python_archive(scratch, std::string(c.body) + "    z.writestr('small', 'small')\n");
    const std::string target = fresh_target(scratch);
    PackageArchive zip;
    ExtractOutcome outcome = extract_package(zip, archive, target);
    EXPECT_EQ(outcome.result, c.result) << c.what << ": " << outcome.error_text;
    if (c.result == 0) continue;
    EXPECT_EQ(outcome.extracted_count, 0) << c.what;
    EXPECT_NE(outcome.error_text.find("times the archive's size"), std::string::npos) << outcome.error_text;
    EXPECT_TRUE(snapshot_tree(target).empty()) << c.what;
  }
}

// The bound itself: entries that declare exactly 100 times the archive plus
// 16 MiB are unpacked (as far as their data goes), one byte more is not. The
// declared size is written into the central directory; its field has the same
// width whatever it says, so the archive keeps its size.
TEST(ArchiveLimits, DeclaredSizesUpToTheBoundAreUnpackedOneByteMoreIsNot) {
  ScratchDir scratch;
  const std::string archive = python_archive(scratch,
                                             "    z.writestr('zeros', bytes(1 << 20))\n"
                                             "    z.writestr('small', 'small')\n");
  const std::string original = read_file(archive);
  const std::size_t central = original.find("PK\x01\x02");
  ASSERT_NE(central, std::string::npos);
  const unsigned long long bound = original.size() * 100ull + 16 * 1024 * 1024;
  for (const unsigned long long declared : {bound, bound + 1}) {
    std::string bytes = original;
    put_u32(bytes, central + 24, static_cast<std::uint32_t>(declared - 5));  // 'small' declares 5
    write_file(archive, bytes);
    const std::string target = scratch.file("target_" + std::to_string(declared));
    std::filesystem::create_directory(target);
    PackageArchive zip;
    ExtractOutcome outcome = extract_package(zip, archive, target);
    const bool refused_as_too_large = outcome.error_text.find("times the archive's size") != std::string::npos;
    EXPECT_EQ(refused_as_too_large, declared > bound) << declared << ": " << outcome.error_text;
    if (declared > bound)
      EXPECT_TRUE(snapshot_tree(target).empty());
    else
      EXPECT_FALSE(snapshot_tree(target).empty()) << outcome.error_text;
  }
}

// Stored entries with true CRCs whose central directory, written by hand,
// makes two entries share bytes: the same local header twice, or a second
// entry whose local header and data lie inside the first one's data (as
// overlapping bombs are made).
constexpr const char* kOverlappingArchives = R"(python3 - <<'PY'
import struct, zlib
def local(name, data):
    return struct.pack('<IHHHHHIIIHH', 0x04034B50, 20, 0, 0, 0, 0x21, zlib.crc32(data), len(data), len(data),
                       len(name), 0) + name + data
def central(name, data, offset):
    return struct.pack('<IHHHHHHIIIHHHHHII', 0x02014B50, 20, 20, 0, 0, 0, 0x21, zlib.crc32(data), len(data),
                       len(data), len(name), 0, 0, 0, 0, 0, offset) + name
def write(file_name, head, directory, count):
    end = struct.pack('<IHHHHIIH', 0x06054B50, 0, 0, count, count, len(directory), len(head), 0)
    open(file_name, 'wb').write(head + directory + end)
inner = local(b'b', b'inner bytes')
head = local(b'a', inner)
write('same_header_twice.zip', head, central(b'a', inner, 0) * 2, 2)
write('header_inside_data.zip', head, central(b'a', inner, 0) + central(b'b', b'inner bytes', 31), 2)
write('apart.zip', head + inner, central(b'a', inner, 0) + central(b'b', b'inner bytes', len(head)), 2)
PY)";

TEST(ArchiveLimits, EntriesThatShareTheirBytesAreADamagedArchive) {
  ScratchDir scratch;
  ASSERT_EQ(run_shell(kOverlappingArchives, scratch.path()).status, 0);
  struct Case {
    const char* archive;
    int result;
  } cases[] = {{"same_header_twice.zip", 3}, {"header_inside_data.zip", 3}, {"apart.zip", 0}};
  for (const Case& c : cases) {
    const std::string archive = scratch.file(c.archive);
    EXPECT_EQ(run_shell("unzip -tqq '" + archive + "'").status == 0, c.result == 0)
        << c.archive << ": Info-ZIP should judge it alike";
    const std::string target = scratch.file(std::string("target_") + c.archive);
    std::filesystem::create_directory(target);
    PackageArchive zip;
    ExtractOutcome outcome = extract_package(zip, archive, target);
    EXPECT_EQ(outcome.result, c.result) << c.archive;
    if (c.result == 0) {
      EXPECT_EQ(outcome.extracted_count, 2) << c.archive;
      continue;
    }
    EXPECT_EQ(outcome.error_text, "Error 3 reading Zip file") << c.archive;
    EXPECT_EQ(outcome.extracted_count, 0) << c.archive;
    EXPECT_TRUE(snapshot_tree(target).empty()) << c.archive;
  }
}

TEST(ArchiveLimits, ModesNeverOpenFilesToOthersWhateverTheArchiveOrTheUmaskSay) {
  ScratchDir scratch;
  const std::string archive = python_archive(scratch, R"(    def entry(name, mode, data=b''):
        info = zipfile.ZipInfo(name)
        info.create_system = 3
        info.external_attr = mode << 16
        z.writestr(info, data)
    entry('open/', 0o40777)
    entry('sticky/', 0o41777)
    entry('open/all', 0o100777, b'x')
    entry('setuid', 0o104755, b'x')
    entry('setgid', 0o102775, b'x')
    entry('shared', 0o100666, b'x')
    entry('private', 0o100600, b'x')
    plain = zipfile.ZipInfo('implied/plain')
    plain.create_system = 0
    z.writestr(plain, b'no Unix mode')
)");
  const std::string target = fresh_target(scratch);
  const mode_t umask_before = umask(0);
  PackageArchive zip;
  ExtractOutcome outcome = extract_package(zip, archive, target);
  umask(umask_before);
  ASSERT_EQ(outcome.result, 0) << outcome.error_text;

  FileTree written = snapshot_tree(target);
  const std::pair<const char*, unsigned> expected[] = {
      {"open", 0755},   {"sticky", 0755},  {"open/all", 0755}, {"setuid", 0755},        {"setgid", 0755},
      {"shared", 0644}, {"private", 0600}, {"implied", 0755},  {"implied/plain", 0644},
  };
  EXPECT_EQ(written.size(), std::size(expected));
  for (const auto& [name, mode] : expected) EXPECT_EQ(written[name].mode, mode) << name;
}

}  // namespace
}  // namespace installer
