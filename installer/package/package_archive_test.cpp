// The archive component: listing errors of damaged archives, its events and
// cancelling an extraction.
#include "installer/package/package_archive.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "installer/package/extract.h"
#include "tests/support/file_tree.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shell.h"

namespace installer {
namespace {

// Values are written low byte first, as ZIP stores its fields; for example 0x0102 puts 0x02 at
// `at` and 0x01 after it.
void put_u16(std::string& bytes, std::size_t at, unsigned value) {
  bytes[at] = static_cast<char>(value & 0xFF);
  bytes[at + 1] = static_cast<char>(value >> 8 & 0xFF);
}

void put_u32(std::string& bytes, std::size_t at, std::uint32_t value) {
  put_u16(bytes, at, value & 0xFFFF);
  put_u16(bytes, at + 2, value >> 16);
}

// Finds the first central header (that of data.txt in the two-entry archive below) and the last
// end record by their ZIP signatures.
std::size_t central_header(const std::string& bytes) { return bytes.find("PK\x01\x02"); }
std::size_t end_record(const std::string& bytes) { return bytes.rfind("PK\x05\x06"); }

struct Damage {
  const char* what;
  std::function<void(std::string&)> apply;
  const char* error;
};

// Each damage edits one ZIP field of a small stored archive. In the ZIP format, central header
// offset 42 holds the local header's offset and offset 20 the compressed size, and 22 bytes is an
// end record without comment. Each entry names the listing error that `open` must give for its
// damage.
const Damage kDamages[] = {
    {"empty file", [](std::string& b) { b.clear(); }, "Error 1 reading Zip File"},
    {"end record cut off", [](std::string& b) { b.resize(b.size() - 22); }, "Error 1 reading Zip File"},
    {"local header signature lost", [](std::string& b) { b.replace(0, 4, "XXXX"); }, "Error 2 reading Zip file"},
    {"local header beyond the end",
     [](std::string& b) { put_u32(b, central_header(b) + 42, static_cast<std::uint32_t>(b.size() - 10)); },
     "Error 2 reading Zip file"},
    {"data claimed beyond the file", [](std::string& b) { put_u32(b, central_header(b) + 20, 0x00FFFFFF); },
     "Error 3 reading Zip file"},
    {"local name differs", [](std::string& b) { b[30] = 'D'; }, "Error 4 reading Zip file"},
    {"one entry more counted",
     [](std::string& b) {
       // End-record offsets 8 and 10 hold the entry counts; the archive has 2 entries, and 3 is
       // claimed in both.
       std::size_t end = end_record(b);
       put_u16(b, end + 8, 3);
       put_u16(b, end + 10, 3);
     },
     "Error 5 reading Zip file"},
    {"central directory misplaced",
     [](std::string& b) {
       // End-record offset 16 holds the central directory's offset; here it points one byte past
       // the real start.
       std::size_t end = end_record(b);
       put_u32(b, end + 16, static_cast<std::uint32_t>(central_header(b) + 1));
     },
     "Error 5 reading Zip file"},
};

// Gives gtest the description instead of a byte dump in failure messages.
void PrintTo(const Damage& damage, std::ostream* out) { *out << damage.what; }

class DamagedArchive : public testing::TestWithParam<Damage> {};

// `-0 -X` stores the bytes uncompressed and without extra attributes. The first local header
// therefore starts at 0, and the name "data.txt" starts at byte 30 after its fixed 30-byte header.
// "local name differs" turns that name into "Data.txt".
TEST_P(DamagedArchive, GivesItsListingErrorAndExtractsNothing) {
  ScratchDir scratch;
  ASSERT_EQ(run_shell("printf 'the bytes of the entry' > data.txt && echo second > other.txt && "
                      "zip -q -0 -X archive.zip data.txt other.txt",
                      scratch.path())
                .status,
            0);
  std::string bytes = read_file(scratch.file("archive.zip"));
  GetParam().apply(bytes);
  write_file(scratch.file("archive.zip"), bytes);
  const std::string target = scratch.file("target");
  std::filesystem::create_directory(target);

  PackageArchive zip;
  // A damaged archive must give both the error text and an empty listing.
  EXPECT_EQ(zip.open(scratch.file("archive.zip")), std::string(GetParam().error));
  EXPECT_TRUE(zip.entries().empty());

  // The damage must also stop extraction: the test expects result 3, the same error text, a count
  // of 0 and an empty target.
  ExtractOutcome outcome = extract_package(zip, scratch.file("archive.zip"), target);
  EXPECT_EQ(outcome.result, 3);
  EXPECT_EQ(outcome.error_text, GetParam().error);
  EXPECT_EQ(outcome.extracted_count, 0);
  EXPECT_TRUE(snapshot_tree(target).empty());
}

// Spaces become underscores so the description forms a test name gtest accepts; "empty file"
// becomes "empty_file".
INSTANTIATE_TEST_SUITE_P(Damages, DamagedArchive, testing::ValuesIn(kDamages), [](const auto& param_info) {
  std::string name = param_info.param.what;
  for (char& c : name)
    if (c == ' ') c = '_';
  return name;
});

TEST(PackageArchive, FindsTheEndRecordBehindACommentThatMimicsOne) {
  ScratchDir scratch;
  // The comment starts with the end-record signature plus 18 zero bytes, a complete 22-byte
  // lookalike. `open` must still find the real record in front of it and list the one entry.
  ASSERT_EQ(run_shell(R"(python3 - <<'PY'
import zipfile
with zipfile.ZipFile('archive.zip', 'w') as z:
    z.writestr('only.txt', 'only')
    z.comment = b'PK\x05\x06' + bytes(18) + b' and more text'
PY)",
                      scratch.path())
                .status,
            0);
  PackageArchive zip;
  ASSERT_EQ(zip.open(scratch.file("archive.zip")), std::nullopt);
  ASSERT_EQ(zip.entries().size(), 1u);
  EXPECT_EQ(zip.entries()[0].name, "only.txt");
}

TEST(PackageArchive, ListsTheArchiveAndReportsProgressAndACancel) {
  ScratchDir scratch;
  // `seq 1 100000` writes 9×2 + 90×3 + 900×4 + 9000×5 + 90000×6 + 7 = 588895 bytes, and "two\n" is
  // 4 bytes.
  ASSERT_EQ(run_shell("mkdir d && seq 1 100000 > d/one && echo two > d/two && echo three > three && "
                      "zip -q -r archive.zip d three",
                      scratch.path())
                .status,
            0);
  const std::string target = scratch.file("target");
  std::filesystem::create_directory(target);

  PackageArchive zip;
  ASSERT_EQ(zip.open(scratch.file("archive.zip")), std::nullopt);
  std::vector<std::string> names;
  for (const unzip::Entry& entry : zip.entries()) names.push_back(entry.name);
  EXPECT_EQ(names, (std::vector<std::string>{"d/", "d/one", "d/two", "three"}));

  std::vector<std::string> events;
  long long last_progress = 0;
  // Action 2 events only keep their latest size; all others are recorded as "action name size".
  // The cancel is requested when d/two starts.
  zip.on_progress = [&](int action, const std::string& name, long long size) {
    if (action == 2) {
      last_progress = size;
      return;
    }
    events.push_back(std::to_string(action) + " " + name + " " + std::to_string(size));
    if (action == 1 && name == "d/two") zip.cancel();
  };
  zip.target_dir = target;
  zip.options = ExtractOptions{.dir_names = true, .overwrite = true};
  EXPECT_EQ(zip.extract(), std::nullopt);

  // Each entry reports action 1 when it starts and action 3 when it ends. d/two gets only its
  // start before the cancel answer stops the library, so the count is 2: d/ and d/one.
  EXPECT_EQ(events, (std::vector<std::string>{"1 d/ 0", "3 d/ 0", "1 d/one 588895", "3 d/one 588895", "1 d/two 4"}));
  EXPECT_EQ(last_progress, 588895);
  EXPECT_EQ(zip.extracted_count(), 2);
  FileTree written = snapshot_tree(target);
  EXPECT_EQ(written.size(), 2u);
  EXPECT_EQ(written["d/one"].bytes.size(), 588895u);

  // The cancel belongs to that extraction only.
  zip.on_progress = nullptr;
  // The second run starts with cancel_ cleared and no handler, so all four entries are written
  // over the first run's files.
  EXPECT_EQ(zip.extract(), std::nullopt);
  EXPECT_EQ(zip.extracted_count(), 4);
}

TEST(PackageArchive, SettingsChooseEntriesDirectoriesAndOverwriting) {
  ScratchDir scratch;
  ASSERT_EQ(run_shell("mkdir -p d/e && echo new > d/e/kept.txt && echo other > d/other.dat && "
                      "zip -q -r archive.zip d",
                      scratch.path())
                .status,
            0);
  struct Case {
    const char* what;
    ExtractOptions options;
    std::vector<std::string> patterns;
    std::vector<std::string> paths;  // files expected afterwards, with "new" or "old" content
    int count;
  };
  // Each target holds an old d/e/kept.txt beforehand, and the archive has four entries: d/, d/e/,
  // d/e/kept.txt and d/other.dat. Without overwrite the old file stays and the count drops to 3.
  // Without directory names the two files land flat and only they count.
  const Case cases[] = {
      {"everything", {.dir_names = true, .overwrite = true}, {}, {"d/e/kept.txt=new", "d/other.dat=other"}, 4},
      {"pattern", {.dir_names = true, .overwrite = true}, {"*.txt"}, {"d/e/kept.txt=new"}, 1},
      {"no overwrite", {.dir_names = true, .overwrite = false}, {}, {"d/e/kept.txt=old", "d/other.dat=other"}, 3},
      {"no directory names", {.dir_names = false, .overwrite = true}, {}, {"kept.txt=new", "other.dat=other"}, 2},
  };
  for (const Case& c : cases) {
    const std::string target = scratch.file(std::string("target_") + c.what);
    std::filesystem::create_directories(target + "/d/e");
    write_file(target + "/d/e/kept.txt", "old\n");
    PackageArchive zip;
    ASSERT_EQ(zip.open(scratch.file("archive.zip")), std::nullopt);
    zip.target_dir = target;
    zip.options = c.options;
    zip.entry_patterns = c.patterns;
    EXPECT_EQ(zip.extract(), std::nullopt) << c.what;
    EXPECT_EQ(zip.extracted_count(), c.count) << c.what;
    // `extract` clears the patterns after every run.
    EXPECT_TRUE(zip.entry_patterns.empty()) << c.what;
    for (const std::string& expected : c.paths) {
      // Each expectation "path=content" is split at '=', and the content is compared with the
      // newline that echo appended.
      std::size_t equals = expected.find('=');
      EXPECT_EQ(read_file(target + "/" + expected.substr(0, equals)), expected.substr(equals + 1) + "\n") << c.what;
    }
  }
}

}  // namespace
}  // namespace installer
