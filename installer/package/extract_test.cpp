// extract_package against Info-ZIP's unzip on the same archives, and its result codes.
#include "installer/package/extract.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/file_tree.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace installer {
namespace {

// The number of entries Info-ZIP's own listing sees in `archive`.
int info_zip_entry_count(const std::string& archive) {
  // unzip -Z1 prints one entry name per line, so wc -l counts entries; stoi skips the leading
  // blanks that some wc implementations print.
  ProcessResult listed = run_shell("unzip -Z1 '" + archive + "' | wc -l");
  return std::stoi(listed.out);
}

// The reference tree: Info-ZIP, overwriting quietly under umask 022, so entries without Unix modes
// get the same defaults on both sides.
FileTree info_zip_unpack(const std::string& archive, const std::string& target) {
  std::filesystem::create_directories(target);
  EXPECT_EQ(run_shell("umask 022 && unzip -o -q '" + archive + "' -d '" + target + "'").status, 0);
  return snapshot_tree(target);
}

// A tree of files with their own modes: text (deflates), random bytes
// (stored even when deflate is asked for), an empty file, an empty directory,
// nested directories, a read-only and an executable file. The usual umask, so
// that the archive's modes are ones that unzip.so keeps as they are.
constexpr const char* kSourceTree =
    "umask 022 && mkdir -p src/cgi src/sample/config src/sample/db src/empty_dir src/a/b/c && "
    "seq 1 20000 > src/a/b/c/numbers.txt && "
    "head -c 700000 /dev/urandom > src/a/random.bin && "
    ": > src/sample/db/empty && "
    "printf 'CGISCRIPT = /cgi-bin/shop\\nDATABASE = db\\n' > src/sample/config/shop.conf && "
    "printf '#!/bin/sh\\necho ok\\n' > src/cgi/shop && chmod 0755 src/cgi/shop && "
    "chmod 0444 src/sample/config/shop.conf && chmod 0700 src/a/b && chmod 0640 src/a/random.bin";

// One parameter of the comparison test: name becomes the test-name suffix and make builds the
// archive.
struct ArchiveCase {
  const char* name;
  const char* make;  // run in the scratch directory after kSourceTree; writes archive.zip
};

// Each variant drives one path of the reader. Deflated and stored data come first, then data
// descriptors, written because zip writes to a pipe and cannot seek back. -D leaves out directory
// entries, so directories come only from file paths. The next case has a thousand files (10
// directories of 100 each). The last has MS-DOS-only attributes (create_system 0) and a trailing
// archive comment.
const ArchiveCase kArchives[] = {
    {"deflated", "cd src && zip -q -r -9 ../archive.zip ."},
    {"stored", "cd src && zip -q -r -0 ../archive.zip ."},
    {"data_descriptors_from_a_pipe", "cd src && zip -q -r - . | cat > ../archive.zip"},
    {"no_directory_entries", "cd src && zip -q -r -D ../archive.zip ."},
    {"thousand_files",
     "mkdir -p many && for d in 0 1 2 3 4 5 6 7 8 9; do mkdir many/$d; "
     "for f in $(seq 0 99); do echo \"$d/$f\" > many/$d/$f.txt; done; done && "
     "cd many && zip -q -r -D ../archive.zip ."},
    // No Unix modes (the umask decides, as for Info-ZIP), and an archive comment.
    {"made_on_windows_with_a_comment", R"(python3 - <<'PY'
import zipfile
with zipfile.ZipFile('archive.zip', 'w', zipfile.ZIP_DEFLATED) as z:
    for name, data in [('dir/', b''), ('dir/file.txt', b'hello\n' * 100), ('top.bin', bytes(range(256)))]:
        info = zipfile.ZipInfo(name)
        info.create_system = 0
        info.external_attr = 0x10 if name.endswith('/') else 0x20
        z.writestr(info, data)
    z.comment = b'an archive comment follows the end record'
PY)"},
};

// Lets gtest print a case by its name instead of its raw bytes.
void PrintTo(const ArchiveCase& archive, std::ostream* out) { *out << archive.name; }

class ExtractMatchesInfoZip : public testing::TestWithParam<ArchiveCase> {};

// Unpacks the same archive both ways and compares the whole trees. The count must equal Info-ZIP's
// listing, and at least 3 nodes in theirs keeps two empty trees from comparing equal.
TEST_P(ExtractMatchesInfoZip, WritesTheSameFilesBytesAndModes) {
  ScratchDir scratch;
  ASSERT_EQ(run_shell(std::string(kSourceTree) + " && " + GetParam().make, scratch.path()).status, 0);
  const std::string archive = scratch.file("archive.zip");
  const std::string ours = scratch.file("ours");
  std::filesystem::create_directory(ours);

  PackageArchive zip;
  ExtractOutcome outcome = extract_package(zip, archive, ours);

  EXPECT_EQ(outcome.result, 0) << outcome.error_text;
  EXPECT_EQ(outcome.extracted_count, info_zip_entry_count(archive));
  FileTree theirs = info_zip_unpack(archive, scratch.file("theirs"));
  EXPECT_GE(theirs.size(), 3u);
  EXPECT_EQ(snapshot_tree(ours), theirs);
}

// Uses each case's name as the test suffix, e.g.
// Archives/ExtractMatchesInfoZip.WritesTheSameFilesBytesAndModes/stored.
INSTANTIATE_TEST_SUITE_P(Archives, ExtractMatchesInfoZip, testing::ValuesIn(kArchives),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

// Entries written to a pipe set general-purpose flag bit 3 (value 8), so their local headers carry
// no sizes. The 700000-byte size of a/random.bin can then only come from the central directory.
TEST(ExtractPackage, ListsEntriesWithDataDescriptorsFromTheCentralDirectory) {
  ScratchDir scratch;
  ASSERT_EQ(
      run_shell(std::string(kSourceTree) + " && cd src && zip -q -r - . | cat > ../archive.zip", scratch.path()).status,
      0);
  PackageArchive zip;
  ASSERT_EQ(zip.open(scratch.file("archive.zip")), std::nullopt);
  ASSERT_EQ(static_cast<int>(zip.entries().size()), info_zip_entry_count(scratch.file("archive.zip")));
  bool some_with_descriptor = false;
  for (const unzip::Entry& entry : zip.entries()) {
    if (entry.name == "a/random.bin") {
      EXPECT_EQ(entry.size, 700000u);
    }
    some_with_descriptor = some_with_descriptor || (entry.flags & 8) != 0;
  }
  // Guards the fixture: without any descriptor the test would not exercise the central-directory
  // path at all.
  EXPECT_TRUE(some_with_descriptor) << "the fixture should carry data descriptors";
}

// Entry names that lead out of the target, built with Python's zipfile
// beside one harmless entry.
constexpr const char* kMaliciousArchive = R"(python3 - <<'PY'
import zipfile
with zipfile.ZipFile('archive.zip', 'w') as z:
    z.writestr('good.txt', 'good')
    z.writestr('../dotdot.txt', 'x')
    z.writestr('/tmp/absolute.txt', 'x')
    z.writestr('a/../../escape.txt', 'x')
    z.writestr('a\\..\\..\\backslash.txt', 'x')
    link = zipfile.ZipInfo('link')
    link.create_system = 3
    link.external_attr = (0o120777 << 16)
    z.writestr(link, '/etc')
    z.writestr('outside/through_link.txt', 'x')
PY)";

// Each hostile entry must be refused while good.txt is still written: a parent step, an absolute
// path, a parent step behind a subdirectory, backslash separators, a symlink entry and a file
// behind it. One refusal is enough for code 3, and a count of 1 shows nothing else got through.
TEST(ExtractPackage, RefusesEveryEntryThatWouldLandOutsideTheTarget) {
  ScratchDir scratch;
  ASSERT_EQ(run_shell(kMaliciousArchive, scratch.path()).status, 0);
  const std::string target = scratch.file("nest/target");
  const std::string elsewhere = scratch.file("elsewhere");
  std::filesystem::create_directories(target);
  std::filesystem::create_directories(elsewhere);
  // A link already in the target must not be followed either.
  std::filesystem::create_directory_symlink(elsewhere, target + "/outside");

  PackageArchive zip;
  ExtractOutcome outcome = extract_package(zip, scratch.file("archive.zip"), target);

  EXPECT_EQ(outcome.result, 3);
  EXPECT_EQ(outcome.extracted_count, 1);
  FileTree written = snapshot_tree(scratch.file("nest"));
  EXPECT_EQ(written.size(), 3u) << testing::PrintToString(written);  // target, good.txt, the old link
  EXPECT_EQ(written["target/good.txt"].bytes, "good");
  // Kind 'l' shows the planted link is still a link: nothing replaced it or was written over it.
  EXPECT_EQ(written["target/outside"].kind, 'l') << testing::PrintToString(written);
  // An empty elsewhere shows outside/through_link.txt did not go through the planted link.
  EXPECT_TRUE(snapshot_tree(elsewhere).empty());
  // These three cover the absolute, dot-dot and nested escapes, each landing just outside the
  // target if followed.
  EXPECT_FALSE(std::filesystem::exists("/tmp/absolute.txt"));
  EXPECT_FALSE(std::filesystem::exists(scratch.file("dotdot.txt")));
  EXPECT_FALSE(std::filesystem::exists(scratch.file("nest/escape.txt")));
}

// One stored file, so its bytes can be found and damaged.
std::string make_stored_archive(const ScratchDir& scratch) {
  // -0 stores without compression, so the text appears verbatim in the archive, and -X drops extra
  // fields. The two entries let a test damage the first one and still see the second written.
  EXPECT_EQ(run_shell("printf 'the original bytes of the entry' > data.txt && echo second > other.txt && "
                      "zip -q -0 -X archive.zip data.txt other.txt",
                      scratch.path())
                .status,
            0);
  return scratch.file("archive.zip");
}

// Changes one byte of the stored data so the CRC check fails. The data.txt already installed must
// keep its bytes, and no extra file may remain. other.txt is still written, so the count is 1.
TEST(ExtractPackage, ABadCrcFailsAndLeavesTheEarlierFileWhole) {
  ScratchDir scratch;
  const std::string archive = make_stored_archive(scratch);
  std::string bytes = read_file(archive);
  std::size_t data = bytes.find("original");
  ASSERT_NE(data, std::string::npos);
  bytes[data] = 'O';
  write_file(archive, bytes);
  // Confirms Info-ZIP rejects the damaged archive too, so the failure below is not specific to
  // this reader.
  EXPECT_NE(run_shell("unzip -t -q '" + archive + "'").status, 0) << "Info-ZIP should see the damage too";

  const std::string target = scratch.file("target");
  std::filesystem::create_directory(target);
  write_file(target + "/data.txt", "installed before");
  PackageArchive zip;
  ExtractOutcome outcome = extract_package(zip, archive, target);

  EXPECT_EQ(outcome.result, 3);
  EXPECT_EQ(outcome.extracted_count, 1);
  EXPECT_NE(outcome.error_text.find("CRC"), std::string::npos) << outcome.error_text;
  FileTree written = snapshot_tree(target);
  EXPECT_EQ(written.size(), 2u) << "no hidden file is left behind";
  EXPECT_EQ(written["data.txt"].bytes, "installed before");
  EXPECT_EQ(written["other.txt"].bytes, "second\n");
}

// A 64 KiB tmpfs holds the ten-line small.txt but not the 400000 random bytes, which barely
// compress. small.txt comes first, so the count is 1. The error must name random.bin, and no
// partial copy of it may remain.
TEST(ExtractPackage, AFullDiskFailsWithoutLeavingPartialFiles) {
  ScratchDir scratch;
  ASSERT_EQ(run_shell("mkdir big && head -c 400000 /dev/urandom > big/random.bin && seq 1 10 > big/small.txt "
                      "&& cd big && zip -q -D ../archive.zip small.txt random.bin",
                      scratch.path())
                .status,
            0);
  const std::string target = scratch.file("target");
  std::filesystem::create_directory(target);
  TmpfsMount disk(target, "size=64k");
  // Mounting needs privileges the test runner may lack; the test is then skipped rather than
  // failed.
  if (!disk.mounted()) GTEST_SKIP() << "mounting a tmpfs was refused; a full disk cannot be made";

  PackageArchive zip;
  ExtractOutcome outcome = extract_package(zip, scratch.file("archive.zip"), target);

  EXPECT_EQ(outcome.result, 3);
  EXPECT_EQ(outcome.extracted_count, 1);
  EXPECT_NE(outcome.error_text.find("random.bin"), std::string::npos) << outcome.error_text;
  FileTree written = snapshot_tree(target);
  EXPECT_EQ(written.size(), 1u);
  EXPECT_TRUE(written.count("small.txt"));
}

// Code 2 is expected both for a path that does not exist and for a path that is a regular file
// (the archive itself), and the missing directory must not be created. Code 1 is expected for a
// read-only mount, with nothing written.
TEST(ExtractPackage, TellsAMissingAndAnUnwritableTargetWithoutUnpacking) {
  ScratchDir scratch;
  const std::string archive = make_stored_archive(scratch);
  PackageArchive zip;

  ExtractOutcome missing = extract_package(zip, archive, scratch.file("missing"));
  EXPECT_EQ(missing.result, 2);
  EXPECT_FALSE(std::filesystem::exists(scratch.file("missing")));

  ExtractOutcome a_file = extract_package(zip, archive, archive);
  EXPECT_EQ(a_file.result, 2);

  const std::string read_only = scratch.file("read_only");
  std::filesystem::create_directory(read_only);
  TmpfsMount disk(read_only, "size=64k");
  if (!disk.mounted() || !disk.make_read_only()) GTEST_SKIP() << "mounting a read-only tmpfs was refused";
  ExtractOutcome unwritable = extract_package(zip, archive, read_only);
  EXPECT_EQ(unwritable.result, 1);
  EXPECT_EQ(unwritable.extracted_count, 0);
}

// Planted files named ~zip.tmp and ~zip1.tmp must keep their bytes through three runs, using the
// bare target and then with a trailing slash and a trailing backslash. Afterwards only data.txt,
// other.txt and the two planted files may remain.
TEST(ExtractPackage, TheWritabilityProbeNeverTouchesAnExistingFile) {
  ScratchDir scratch;
  const std::string archive = make_stored_archive(scratch);
  const std::string target = scratch.file("target");
  std::filesystem::create_directory(target);
  write_file(target + "/~zip.tmp", "the user's own file");
  write_file(target + "/~zip1.tmp", "another one");

  PackageArchive zip;
  for (const std::string& given : {target, target + "/", target + "\\"}) {
    ExtractOutcome outcome = extract_package(zip, archive, given);
    EXPECT_EQ(outcome.result, 0) << given << ": " << outcome.error_text;
  }
  FileTree written = snapshot_tree(target);
  EXPECT_EQ(written["~zip.tmp"].bytes, "the user's own file");
  EXPECT_EQ(written["~zip1.tmp"].bytes, "another one");
  EXPECT_EQ(written.size(), 4u) << "the probe file is removed again";
}

// A second run over an installation: the entries that the keep patterns
// name stay as the merchant left them wherever something stands at their
// place, everything else of the package is replaced, and nothing the
// package does not name goes away.
TEST(ExtractPackage, KeptEntriesStayWhereTheyExistAndCountAsInPlace) {
  ScratchDir scratch;
  // The package holds cgi/shop, sample/index.html, two db/items.dbf files (under sample and other)
  // and sample/config/shop.conf. The keep patterns match both db directories' contents and the
  // config.
  ASSERT_EQ(run_shell("umask 022 && mkdir -p pkg/cgi pkg/sample/db pkg/sample/config pkg/other/db && "
                      "echo program > pkg/cgi/shop && echo page > pkg/sample/index.html && "
                      "echo package items > pkg/sample/db/items.dbf && echo package items > pkg/other/db/items.dbf && "
                      "printf 'SHOP_NAME = Sample\n' > pkg/sample/config/shop.conf && "
                      "cd pkg && zip -q -r ../archive.zip .",
                      scratch.path())
                .status,
            0);
  const std::string archive = scratch.file("archive.zip");
  const std::vector<std::string> keep = {"*/db/*", "*/config/shop.conf"};

  // files names only the paths checked afterwards; other paths in the tree, such as
  // other/db/items.dbf in the link case, are not compared.
  struct Case {
    const char* what;
    std::vector<std::string> keep;
    bool other_db_is_a_link;
    std::map<std::string, std::string> files;  // expected afterwards
  } cases[] = {
      {"keep patterns",
       keep,
       false,
       {{"cgi/shop", "program\n"},
        {"sample/index.html", "page\n"},
        {"sample/db/items.dbf", "the merchant's items"},
        {"sample/db/user.dbf", "the customers"},
        {"sample/config/shop.conf", "SHOP_NAME = Merchant's own\n"},
        {"sample/added.html", "the merchant's page"},
        {"other/db/items.dbf", "package items\n"}}},
      {"a link in the way of kept entries",
       keep,
       true,
       {{"cgi/shop", "program\n"},
        {"sample/index.html", "page\n"},
        {"sample/db/items.dbf", "the merchant's items"},
        {"sample/db/user.dbf", "the customers"},
        {"sample/config/shop.conf", "SHOP_NAME = Merchant's own\n"},
        {"sample/added.html", "the merchant's page"}}},
      {"nothing kept",
       {},
       false,
       {{"cgi/shop", "program\n"},
        {"sample/index.html", "page\n"},
        {"sample/db/items.dbf", "package items\n"},
        {"sample/db/user.dbf", "the customers"},
        {"sample/config/shop.conf", "SHOP_NAME = Sample\n"},
        {"sample/added.html", "the merchant's page"},
        {"other/db/items.dbf", "package items\n"}}},
  };
  for (const Case& c : cases) {
    const std::string target = scratch.file(std::string("target ") + c.what);
    std::filesystem::create_directories(target + "/sample/db");
    std::filesystem::create_directories(target + "/sample/config");
    std::filesystem::create_directories(target + "/cgi");
    write_file(target + "/cgi/shop", "old program");
    write_file(target + "/sample/index.html", "old page");
    write_file(target + "/sample/db/items.dbf", "the merchant's items");
    write_file(target + "/sample/db/user.dbf", "the customers");
    write_file(target + "/sample/config/shop.conf", "SHOP_NAME = Merchant's own\n");
    write_file(target + "/sample/added.html", "the merchant's page");
    std::filesystem::permissions(target + "/sample/db",
                                 std::filesystem::perms::owner_all | std::filesystem::perms::group_all);
    const std::string elsewhere = scratch.file(std::string("elsewhere ") + c.what);
    std::filesystem::create_directories(elsewhere);
    // The link stands where the package's other/db lies. The result must still be 0, and elsewhere
    // must stay empty, so nothing is written through the link.
    if (c.other_db_is_a_link) {
      std::filesystem::create_directories(target + "/other");
      std::filesystem::create_directory_symlink(elsewhere, target + "/other/db");
    }

    PackageArchive zip;
    ExtractOutcome outcome = extract_package(zip, archive, target, c.keep);

    EXPECT_EQ(outcome.result, 0) << c.what << ": " << outcome.error_text;
    // Entries left alone count as in place, so the count equals every entry of the archive even
    // when some were not written.
    EXPECT_EQ(outcome.extracted_count, static_cast<int>(zip.entries().size())) << c.what;
    FileTree written = snapshot_tree(target);
    for (const auto& [name, bytes] : c.files) EXPECT_EQ(written[name].bytes, bytes) << c.what << ": " << name;
    EXPECT_EQ(written["sample/db"].mode, c.keep.empty() ? 0755u : 0770u) << c.what << ": the kept directory's mode";
    EXPECT_TRUE(snapshot_tree(elsewhere).empty()) << c.what;
  }

  // Where nothing stands yet, a kept entry is written like any other.
  const std::string fresh = scratch.file("fresh");
  std::filesystem::create_directory(fresh);
  PackageArchive zip;
  ExtractOutcome outcome = extract_package(zip, archive, fresh, keep);
  EXPECT_EQ(outcome.result, 0) << outcome.error_text;
  // Into an empty target the keep patterns change nothing: the tree equals Info-ZIP's unpacking.
  EXPECT_EQ(snapshot_tree(fresh), info_zip_unpack(archive, scratch.file("theirs")));
}

// One component is reused across runs, and each outcome must count only its own run. After a
// success, the damaged CRC reports 1 (other.txt) rather than a carried-over 2. cut.zip (the first
// 40 bytes) cannot be listed and gives 3 with 0. A missing target gives 2 and a missing archive
// gives 3, both with 0.
TEST(ExtractPackage, CountsOnlyTheExtractionAtHand) {
  ScratchDir scratch;
  const std::string good = make_stored_archive(scratch);
  std::string bytes = read_file(good);
  bytes[bytes.find("original")] = 'O';
  write_file(scratch.file("bad_crc.zip"), bytes);
  write_file(scratch.file("cut.zip"), bytes.substr(0, 40));
  const std::string target = scratch.file("target");
  std::filesystem::create_directory(target);

  PackageArchive zip;  // one component, as the wizard keeps it
  struct Step {
    std::string archive;
    std::string target;
    int result;
    int count;
  };
  const Step steps[] = {
      {good, target, 0, 2},
      {scratch.file("bad_crc.zip"), target, 3, 1},
      {good, target, 0, 2},
      {scratch.file("cut.zip"), target, 3, 0},
      {good, target, 0, 2},
      {good, scratch.file("missing"), 2, 0},
      {scratch.file("no_such.zip"), target, 3, 0},
  };
  for (const Step& step : steps) {
    ExtractOutcome outcome = extract_package(zip, step.archive, step.target);
    EXPECT_EQ(outcome.result, step.result) << step.archive;
    EXPECT_EQ(outcome.extracted_count, step.count) << step.archive;
  }
}

}  // namespace
}  // namespace installer
