/*
 * Drives the store only through its public calls, against a scratch file. Fixture writes the store
 * text before each test, and key() opens the test key. The tests cover parsing with CRLF, comments
 * and escapes, case-insensitive lookup, in-place and appended writes, the 256-byte buffer limit,
 * and refusal of malformed or inaccessible stores. They also cover a failed lock and concurrent
 * writers in separate processes.
 */
#include "installer/port/registry_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <set>

#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

namespace installer::port {
namespace {

// The sub-key without its root; open_reg_key joins it to kLocalMachine with a backslash.
constexpr const char* kKey = "SOFTWARE\\Test";

// CRLF line ends, a blank line and a comment line must all be skipped. The escapes decode to
// C:\first,,5 and say "hi". A second key holds a value of the same name, to show the keys stay
// apart.
const std::string kStore =
    "REGEDIT4\r\n"
    "\r\n"
    "; the test key\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\r\n"
    "\"zeta\"=\"C:\\\\first,,5\"\r\n"
    "\"Alpha\"=\"say \\\"hi\\\"\"\r\n"
    "\"mid\"=\"x\"\r\n"
    "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Other]\r\n"
    "\"zeta\"=\"other\"\r\n";

struct Fixture {
  ScratchDir dir;
  // Initialised after dir, in declaration order, so the scratch directory exists before the path
  // is built.
  std::string store = dir.file("registry.reg");
  explicit Fixture(const std::string& text = kStore) { write_file(store, text); }
  // Dereferences without a check, so it is only valid for store texts that open.
  RegKey key() const { return *open_reg_key(store, kLocalMachine, kKey); }
};

std::vector<std::pair<std::string, std::string>> enumerate(const RegKey& key) {
  std::vector<std::pair<std::string, std::string>> values;
  std::string name, data;
  // Counts up from 0 and stops at the first failing index, as a loop over the Windows enumeration
  // call does.
  for (int index = 0; enum_reg_value(key, index, name, data); ++index) values.emplace_back(name, data);
  return values;
}

TEST(RegistryStore, EnumeratesInFileOrderWithEscapesUndone) {
  Fixture fixture;
  std::vector<std::pair<std::string, std::string>> expected{
      {"zeta", "C:\\first,,5"}, {"Alpha", "say \"hi\""}, {"mid", "x"}};
  EXPECT_EQ(enumerate(fixture.key()), expected);
}

TEST(RegistryStore, ReadsValuesByNameIgnoringCase) {
  Fixture fixture;
  struct Case {
    const char* name;
    bool found;
    const char* text;
  } cases[] = {{"zeta", true, "C:\\first,,5"}, {"ALPHA", true, "say \"hi\""}, {"missing", false, "unchanged"}};
  for (const Case& c : cases) {
    std::string text = "unchanged";
    // A failed read must leave the output as it was, hence "unchanged" for the missing name.
    EXPECT_EQ(read_reg_string(fixture.key(), c.name, text), c.found) << c.name;
    EXPECT_EQ(text, c.text) << c.name;
  }
}

TEST(RegistryStore, WritesReplaceInPlaceAndAppendNewValuesLast) {
  Fixture fixture;
  RegKey key = fixture.key();
  // "MID" matches the existing "mid", so the value is replaced in place under its lowercase name.
  // The backslash and quotes must survive quote and unquote.
  ASSERT_TRUE(write_reg_string(key, "MID", "y \\ \"z\""));
  // The length 8 keeps the zero byte inside the view; only "cut" is stored.
  ASSERT_TRUE(write_reg_string(key, "new", std::string_view("cut\0here", 8)));
  std::vector<std::pair<std::string, std::string>> expected{
      {"zeta", "C:\\first,,5"}, {"Alpha", "say \"hi\""}, {"mid", "y \\ \"z\""}, {"new", "cut"}};
  EXPECT_EQ(enumerate(key), expected);
  // The other key is untouched, and a fresh open sees the same values.
  std::string other;
  // A lowercase sub-key still opens, because key paths compare without regard to case.
  ASSERT_TRUE(read_reg_string(*open_reg_key(fixture.store, kLocalMachine, "software\\other"), "zeta", other));
  EXPECT_EQ(other, "other");
  EXPECT_EQ(enumerate(fixture.key()), expected);
  // Nothing but the store and its lock is left beside it.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(fixture.dir.path()))
    names.insert(entry.path().filename().string());
  // No temporary file from the replacement may remain; the lock file does stay.
  EXPECT_EQ(names, (std::set<std::string>{"registry.reg", "registry.reg.lock"}));
}

TEST(RegistryStore, ValuesMustFitBuffersOf256Bytes) {
  Fixture fixture;
  RegKey key = fixture.key();
  // 255 bytes plus the terminating zero exactly fill the buffer.
  ASSERT_TRUE(write_reg_string(key, "fits", std::string(255, 'a')));
  ASSERT_TRUE(write_reg_string(key, "too long", std::string(256, 'b')));
  ASSERT_TRUE(write_reg_string(key, "after", "c"));
  std::string text;
  EXPECT_TRUE(read_reg_string(key, "fits", text));
  EXPECT_EQ(text.size(), 255u);
  EXPECT_FALSE(read_reg_string(key, "too long", text));
  // Enumeration stops at the value that does not fit, as the Windows call fails there.
  EXPECT_EQ(enumerate(key).size(), 4u);
  ASSERT_TRUE(write_reg_string(key, std::string(256, 'n'), "d"));
  std::string name, data;
  // Index 6 is the value with the 256-byte name; the name alone fails the buffer check.
  EXPECT_FALSE(enum_reg_value(key, 6, name, data));
}

TEST(RegistryStore, KeyOpensOnlyWithFullAccessToAWellFormedStore) {
  struct Case {
    const char* what;
    std::string text;
    const char* sub_key;
  } cases[] = {
      {"missing key", kStore, "SOFTWARE\\Nothing"},
      {"no header", "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n", kKey},
      {"value outside a key", "REGEDIT4\n\"a\"=\"b\"\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n", kKey},
      {"unterminated data", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"a\"=\"b\n", kKey},
      {"bad escape", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"a\"=\"\\n\"\n", kKey},
      {"trailing text", "REGEDIT4\n[HKEY_LOCAL_MACHINE\\SOFTWARE\\Test]\n\"a\"=\"b\" x\n", kKey},
  };
  // Each case text becomes a fresh store, and none of them may yield a key.
  for (const Case& c : cases) {
    Fixture fixture(c.text);
    EXPECT_FALSE(open_reg_key(fixture.store, kLocalMachine, c.sub_key)) << c.what;
  }
  ScratchDir dir;
  // A missing file already fails the access check.
  EXPECT_FALSE(open_reg_key(dir.file("absent.reg"), kLocalMachine, kKey));
  // A directory where the store should be cannot be opened for writing, not even by root.
  std::filesystem::create_directory(dir.file("registry.reg"));
  EXPECT_FALSE(open_reg_key(dir.file("registry.reg"), kLocalMachine, kKey));
  Fixture read_only;
  // Root ignores permission bits, so the read-only case can only be checked for other users.
  if (geteuid() != 0) {
    chmod(read_only.store.c_str(), 0444);
    EXPECT_FALSE(open_reg_key(read_only.store, kLocalMachine, kKey));
  }
}

TEST(RegistryStore, AFailedWriteLeavesTheStoreAsItWas) {
  Fixture fixture;
  RegKey key = fixture.key();
  // O_RDWR cannot open a directory, so StoreLock is not held and the write stops before loading
  // the store.
  std::filesystem::create_directory(fixture.store + ".lock");  // the lock cannot be taken
  EXPECT_FALSE(write_reg_string(key, "mid", "changed"));
  // The file must stay byte for byte equal, CRLF and comment included, since no rewrite happened.
  EXPECT_EQ(read_file(fixture.store), kStore);
}

TEST(RegistryStore, ConcurrentWritersLoseNoValue) {
  Fixture fixture;
  constexpr int kWriters = 4, kValuesEach = 25;
  std::vector<std::unique_ptr<ChildProcess>> writers;
  for (int writer = 0; writer < kWriters; ++writer) {
    // Each child opens the key afresh for every write. The lock keeps two read-modify-write cycles
    // from interleaving and dropping each other's values.
    writers.push_back(std::make_unique<ChildProcess>([&] {
      bool all = true;
      for (int i = 0; i < kValuesEach; ++i)
        all = write_reg_string(fixture.key(), "w" + std::to_string(writer) + "-" + std::to_string(i), "v") && all;
      return all ? 0 : 1;
    }));
  }
  for (const auto& writer : writers) EXPECT_EQ(writer->wait(), 0);
  // Three original values plus 4 times 25 distinct new names gives 103.
  EXPECT_EQ(enumerate(fixture.key()).size(), 3u + kWriters * kValuesEach);
}

}  // namespace
}  // namespace installer::port
