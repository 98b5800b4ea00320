/*
 * Checks the table layer against exact file bytes: the layout of a new table, descriptor length
 * encoding, name completion, positioning and locating over deleted records, and append, delete and
 * truncate. It also covers files written by other programs. Files are built with DbfImage or read
 * back with read_file and decoded by the little-endian helpers, and most cases reopen the file to
 * see that what was written reads back the same. handle.h gives direct access to fields, current,
 * name and record_length for comparison.
 */
#include "dbf/table.h"
#include "dbf/handle.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "os/process.h"
#include "tests/support/dbf_image.h"
#include "tests/support/scratch_dir.h"

namespace {

// Little-endian readers: bytes C2 00 give 194, and le32 joins two le16 halves.
unsigned byte_at(const std::string& bytes, std::size_t at) { return static_cast<unsigned char>(bytes.at(at)); }
unsigned le16_at(const std::string& bytes, std::size_t at) { return byte_at(bytes, at) | byte_at(bytes, at + 1) << 8; }
unsigned le32_at(const std::string& bytes, std::size_t at) { return le16_at(bytes, at) | le16_at(bytes, at + 2) << 16; }

// 1 + 6 + 20 + 20 + 60 + 60 = 167 bytes per record, and 32 + 5 * 32 + 2 = 194 bytes of header.
void add_user_fields(dbf::Table* table) {
  dbf::add_field(table, "id", 'N', 6, 0);
  dbf::add_field(table, "userid", 'C', 20, 0);
  dbf::add_field(table, "password", 'C', 20, 0);
  dbf::add_field(table, "email", 'C', 60, 0);
  dbf::add_field(table, "name", 'C', 60, 0);
}

// Builds a descriptor as the table is expected to store it: N keeps length and decimals in bytes
// 16 and 17, other types keep the length there, low byte first.
std::string descriptor(const std::string& name, char type, int length, int decimals) {
  std::string bytes(32, '\0');
  name.copy(bytes.data(), name.size());
  bytes[11] = type;
  bytes.replace(12, 4, "\x30\x56\x08\x00", 4);
  bytes[16] = static_cast<char>(type == 'N' ? length : length & 0xFF);
  bytes[17] = static_cast<char>(type == 'N' ? decimals : length >> 8);
  return bytes;
}

TEST(DbfLayout, NewUserTableClosedAtOnceIs194BytesAsSpelledOut) {
  ScratchDir dir;
  // Taken before the create so the expected date bytes match the close's local date.
  std::tm before = os::local_time(os::now());
  auto table = dbf::create_table(dir.file("user.dbf"));
  add_user_fields(table.get());
  ASSERT_EQ(dbf::close_table(table.get()), 0);

  std::string bytes = read_file(dir.file("user.dbf"));
  ASSERT_EQ(bytes.size(), 194u);
  std::string header(32, '\0');
  header[0] = 0x03;
  header[1] = static_cast<char>(before.tm_year % 100);
  header[2] = static_cast<char>(before.tm_mon + 1);
  header[3] = static_cast<char>(before.tm_mday);
  // Bytes 8 and 10 hold the low bytes of header length 194 and record length 167; the high bytes
  // and the record count stay zero.
  header[8] = static_cast<char>(194);
  header[10] = static_cast<char>(167);
  std::string expected = header + descriptor("ID", 'N', 6, 0) + descriptor("USERID", 'C', 20, 0) +
                         descriptor("PASSWORD", 'C', 20, 0) + descriptor("EMAIL", 'C', 60, 0) +
                         descriptor("NAME", 'C', 60, 0) + std::string("\x0D\x00", 2);
  EXPECT_EQ(bytes, expected);
}

TEST(DbfLayout, DescriptorLengthsAndDecimalsRoundTrip) {
  struct Case {
    char type;
    int length, decimals;
    unsigned byte16, byte17;
  };
  // 300 = 44 + 256 * 1, and an N field can hold 255 in both bytes.
  const std::vector<Case> cases = {
      {'C', 255, 0, 255, 0}, {'N', 6, 2, 6, 2}, {'C', 300, 0, 44, 1}, {'D', 8, 0, 8, 0}, {'N', 255, 255, 255, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(1, c.type) + std::to_string(c.length) + "." + std::to_string(c.decimals));
    ScratchDir dir;
    auto created = dbf::create_table(dir.file("t"));
    dbf::add_field(created.get(), "f", c.type, c.length, c.decimals);
    dbf::close_table(created.get());
    std::string bytes = read_file(dir.file("t.dbf"));
    EXPECT_EQ(byte_at(bytes, 32 + 16), c.byte16);
    EXPECT_EQ(byte_at(bytes, 32 + 17), c.byte17);

    auto opened = dbf::open_table(dir.file("t"), dbf::kReadOnly);
    ASSERT_EQ(opened->fields.size(), 1u);
    const dbf::Field& field = opened->fields[0];
    EXPECT_EQ(field.name, "F");
    EXPECT_EQ(field.type, c.type);
    // The field sits after the deletion byte, so the record is one byte longer than the field.
    EXPECT_EQ(field.offset, 1);
    EXPECT_EQ(field.length, c.length);
    EXPECT_EQ(field.decimals, c.decimals);
    EXPECT_EQ(opened->record_length, 1 + c.length);
  }
}

TEST(DbfLayout, FileNamesTakeTheDbfExtension) {
  ScratchDir dir;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"items", "items.dbf"}, {"user.dbf", "user.dbf"}, {"stock.old", "stock.dbf"}};
  for (const auto& [given, stored] : cases) {
    auto table = dbf::create_table(dir.file(given));
    EXPECT_EQ(table->name, dir.file(given));
    dbf::close_table(table.get());
    EXPECT_TRUE(file_exists(dir.file(stored))) << given;
  }
  // The join writes backslash separators: the directory's slashes, its trailing one included, come
  // back as "\\", and the kept name gets no ".dbf".
  auto joined = dbf::open_table_in(dir.path() + "/", "items", dbf::kReadOnly);
  std::string expected = dir.path() + "\\items";
  std::replace(expected.begin(), expected.end(), '/', '\\');
  EXPECT_EQ(joined->name, expected);
}

// A table with one C 4 field "v" and the records named by `flags`: "*" for a
// deleted record, anything else for an active one; record i holds "r<i>".
std::string table_with(const ScratchDir& dir, const std::string& flags) {
  DbfImage image;
  image.fields = {{"V", 'C', 4}};
  for (std::size_t i = 0; i < flags.size(); ++i) {
    std::string value = "r" + std::to_string(i);
    value.resize(4, ' ');
    image.records.push_back(std::string(1, flags[i]) + value);
  }
  write_file(dir.file("t.dbf"), dbf_image_bytes(image));
  return dir.file("t.dbf");
}

TEST(DbfRecords, PositioningSkipsDeletedRecords) {
  struct Case {
    const char* flags;
    int go;       // go_to_record target
    int skip;     // then skip_records(skip)
    int current;  // record standing in the buffer afterwards
    int positioned;
  };
  // Traced: "* *  " from 0 lands on 1, the first active record. "***" runs off the end and stays
  // on 2, unpositioned. " ** " skips from 3 back over 2 and 1 to 0, and from 0 back to nothing. "
  // " reaches 3 with skip 3 but goes past it with skip 4. In "x*X" every byte but "*" marks an
  // active record.
  const std::vector<Case> cases = {
      {" * ", 0, 0, 0, 1},  {"* *  ", 0, 0, 1, 1},  {"  ", 1, 0, 1, 1},    {"*** ", 0, 0, 3, 1}, {"***", 0, 0, 2, 0},
      {" ** ", 0, 1, 3, 1}, {" ** ", 3, -1, 0, 1},  {" ** ", 0, -1, 0, 0}, {"  *", 1, 1, 2, 0},  {"    ", 0, 3, 3, 1},
      {"    ", 0, 4, 3, 0}, {" * * ", 4, -2, 0, 1}, {"x*X", 0, 1, 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("flags '") + c.flags + "' gorec " + std::to_string(c.go) + " skiprec " +
                 std::to_string(c.skip));
    ScratchDir dir;
    auto table = dbf::open_table(table_with(dir, c.flags), dbf::kReadOnly);
    dbf::go_to_record(table.get(), c.go);
    int result = dbf::skip_records(table.get(), c.skip);
    EXPECT_EQ(result, c.positioned);
    EXPECT_EQ(dbf::on_record(table.get()), c.positioned);
    EXPECT_EQ(table->current, c.current);
    // The buffer holds the last record visited even when the table is not positioned.
    EXPECT_EQ(dbf::get_string(table.get(), "v"), "r" + std::to_string(c.current));
  }
}

TEST(DbfRecords, LocateVisitsActiveMatchesInFileOrder) {
  ScratchDir dir;
  DbfImage image;
  image.fields = {{"ID", 'N', 3}, {"WHO", 'C', 3}};
  image.records = {"  10bob", "* 11bob", "  12amy", "  13bob", "  14bob"};
  write_file(dir.file("t.dbf"), dbf_image_bytes(image));
  auto table = dbf::open_table(dir.file("t.dbf"), dbf::kReadOnly);
  EXPECT_EQ(dbf::record_count(table.get()), 5);
  std::vector<int> seen;
  std::vector<int> tested;
  auto is_bob = [&](dbf::Table* t) {
    tested.push_back(dbf::get_int(t, "id"));
    return dbf::get_string(t, "who") == "bob";
  };
  // locate_record tests from the current record and stops on a match, and the skip moves past that
  // match so the next call searches on.
  while (dbf::locate_record(table.get(), is_bob)) {
    seen.push_back(dbf::get_int(table.get(), "id"));
    dbf::skip_records(table.get(), 1);
  }
  EXPECT_EQ(seen, (std::vector<int>{10, 13, 14}));
  // Record 11 is deleted and never reaches the predicate; 12 is tested and rejected.
  EXPECT_EQ(tested, (std::vector<int>{10, 12, 13, 14}));
  EXPECT_EQ(dbf::locate_record(table.get(), is_bob), 0);
}

TEST(DbfRecords, AllDeletedTableIsNotPositionedAndLocatesNothing) {
  ScratchDir dir;
  auto table = dbf::open_table(table_with(dir, "**"), dbf::kReadOnly);
  EXPECT_EQ(dbf::on_record(table.get()), 0);
  dbf::go_to_record(table.get(), 0);
  EXPECT_EQ(dbf::on_record(table.get()), 0);
  int calls = 0;
  // The predicate is never called when no record is active.
  EXPECT_EQ(dbf::locate_record(table.get(), [&](dbf::Table*) { return ++calls > 0; }), 0);
  EXPECT_EQ(calls, 0);
}

TEST(DbfRecords, AppendWritesBlanksAtOnceAndTheCountAtClose) {
  ScratchDir dir;
  auto created = dbf::create_table(dir.file("user.dbf"));
  add_user_fields(created.get());
  dbf::alloc_buffers(created.get());
  dbf::append_record(created.get());
  EXPECT_EQ(dbf::record_count(created.get()), 1);
  EXPECT_EQ(dbf::on_record(created.get()), 1);
  std::string bytes = read_file(dir.file("user.dbf"));
  // The append writes a blank record at its final offset at once.
  ASSERT_EQ(bytes.size(), 194u + 167u);
  EXPECT_EQ(bytes.substr(194), std::string(167, ' '));
  dbf::put_int(created.get(), "id", 0);
  dbf::put_string(created.get(), "userid", "bob");
  dbf::write_record(created.get());
  dbf::close_table(created.get());

  auto table = dbf::open_table(dir.file("user.dbf"), dbf::kForUpdate);
  dbf::append_record(table.get());
  dbf::put_int(table.get(), "id", 1);
  dbf::put_string(table.get(), "userid", "amy");
  dbf::write_record(table.get());
  EXPECT_EQ(dbf::record_count(table.get()), 2);
  // The header on disk still counts 1 until the close.
  EXPECT_EQ(le32_at(read_file(dir.file("user.dbf")), 4), 1u);
  dbf::close_table(table.get());
  EXPECT_EQ(le32_at(read_file(dir.file("user.dbf")), 4), 2u);

  auto reread = dbf::open_table(dir.file("user.dbf"), dbf::kReadOnly);
  EXPECT_EQ(dbf::get_string(reread.get(), "userid"), "bob");
  dbf::skip_records(reread.get(), 1);
  EXPECT_EQ(dbf::get_int(reread.get(), "id"), 1);
  EXPECT_EQ(dbf::get_string(reread.get(), "userid"), "amy");
  // Skipping past the last record returns 0.
  EXPECT_EQ(dbf::skip_records(reread.get(), 1), 0);
}

TEST(DbfRecords, DeleteMarksTheStoredRecordAndDropsUnsavedChanges) {
  ScratchDir dir;
  std::string path = table_with(dir, "   ");
  auto table = dbf::open_table(path, dbf::kForUpdate);
  dbf::go_to_record(table.get(), 1);
  dbf::put_string(table.get(), "v", "zzzz");
  // delete_record stores only the flag; the "zzzz" put into the buffer is never written.
  dbf::delete_record(table.get());
  EXPECT_EQ(dbf::is_deleted(table.get()), 1);
  EXPECT_EQ(dbf::record_count(table.get()), 3);
  dbf::close_table(table.get());
  std::string bytes = read_file(path);
  // The last 15 bytes are the three 5-byte records, and only record 1's flag changed.
  EXPECT_EQ(bytes.substr(bytes.size() - 15), " r0  *r1   r2  ");

  auto reread = dbf::open_table(path, dbf::kReadOnly);
  std::vector<std::string> seen;
  while (dbf::on_record(reread.get())) {
    seen.push_back(dbf::get_string(reread.get(), "v"));
    dbf::skip_records(reread.get(), 1);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"r0", "r2"}));
}

// Forgotten records stay in the file past the count until appends overwrite
// them; the header counts only the kept ones.
TEST(DbfRecords, TruncatedRecordsAreOverwrittenByTheNextAppend) {
  ScratchDir dir;
  std::string path = table_with(dir, "   ");
  const std::string before = read_file(path);
  auto table = dbf::open_table(path, dbf::kForUpdate);
  dbf::truncate_records(table.get(), 1);
  EXPECT_EQ(dbf::record_count(table.get()), 1);
  EXPECT_EQ(dbf::on_record(table.get()), 0);
  // Only the count in the handle changes; the bytes past the 32-byte header stay as they were.
  EXPECT_EQ(read_file(path).substr(32), before.substr(32)) << "nothing is written before the close";
  dbf::append_record(table.get());
  dbf::put_string(table.get(), "v", "new");
  dbf::write_record(table.get());
  dbf::close_table(table.get());
  std::string bytes = read_file(path);
  EXPECT_EQ(le32_at(bytes, 4), 2u);
  // The new record took r1's slot, and r2 stays in the file past the count of 2.
  EXPECT_EQ(bytes.substr(bytes.size() - 15), " r0   new  r2  ");

  auto reread = dbf::open_table(path, dbf::kReadOnly);
  std::vector<std::string> seen;
  for (; dbf::on_record(reread.get()); dbf::skip_records(reread.get(), 1))
    seen.push_back(dbf::get_string(reread.get(), "v"));
  // r2 lies beyond the count and is never read.
  EXPECT_EQ(seen, (std::vector<std::string>{"r0", "new"}));
}

TEST(DbfRecords, WritesDuringAScanAreSeenByLaterReads) {
  ScratchDir dir;
  std::string path = table_with(dir, "    ");
  auto table = dbf::open_table(path, dbf::kForUpdate);
  while (dbf::on_record(table.get())) {
    // Each record is prefixed with "w" and written before the scan moves on.
    dbf::put_string(table.get(), "v", "w" + dbf::get_string(table.get(), "v"));
    dbf::write_record(table.get());
    dbf::skip_records(table.get(), 1);
  }
  dbf::append_record(table.get());
  dbf::put_string(table.get(), "v", "new");
  dbf::write_record(table.get());
  dbf::go_to_record(table.get(), 0);
  std::vector<std::string> seen;
  while (dbf::locate_record(table.get(), [](dbf::Table*) { return true; })) {
    seen.push_back(dbf::get_string(table.get(), "v"));
    dbf::skip_records(table.get(), 1);
  }
  // The rewritten records and the appended one all read back as written.
  EXPECT_EQ(seen, (std::vector<std::string>{"wr0", "wr1", "wr2", "wr3", "new"}));
}

TEST(DbfForeignFiles, OneByteTerminatorAndEndOfFileByteAreKeptApart) {
  ScratchDir dir;
  DbfImage image;
  image.fields = {{"ID", 'N', 4}, {"NAME", 'C', 5}};
  image.terminator = "\x0D";
  image.records = {"    1alice", "*   2bob  "};
  image.trailer = "\x1A";
  std::string original = dbf_image_bytes(image);
  write_file(dir.file("peer.dbf"), original);
  // 32 + 2 * 32 + 1: the header ends after a one-byte terminator.
  ASSERT_EQ(le16_at(original, 8), 33u + 64u);

  auto table = dbf::open_table(dir.file("peer.dbf"), dbf::kForUpdate);
  EXPECT_EQ(dbf::get_string(table.get(), "name"), "alice");
  // bob is deleted, so no active record follows alice.
  EXPECT_EQ(dbf::skip_records(table.get(), 1), 0);
  dbf::append_record(table.get());
  dbf::put_int(table.get(), "id", 3);
  dbf::put_string(table.get(), "name", "carol");
  dbf::write_record(table.get());
  dbf::close_table(table.get());

  std::string bytes = read_file(dir.file("peer.dbf"));
  // The new 10-byte record starts where the old count ended and covers the 0x1A byte.
  ASSERT_EQ(bytes.size(), original.size() - 1 + 10);
  EXPECT_EQ(le32_at(bytes, 4), 3u);
  // The foreign header length is kept, not recomputed to 98.
  EXPECT_EQ(le16_at(bytes, 8), 97u);
  // Bytes 12 to 15 of each descriptor are not compared, but name, type, length and decimals must
  // survive.
  for (std::size_t at : {32u, 64u}) {
    SCOPED_TRACE(at);
    EXPECT_EQ(bytes.substr(at, 12), original.substr(at, 12)) << "name and type";
    EXPECT_EQ(bytes.substr(at + 16, 16), original.substr(at + 16, 16)) << "length and decimals";
  }
  // The rewrite keeps the one-byte terminator and writes nothing at 97, where record 0 begins.
  EXPECT_EQ(byte_at(bytes, 96), 0x0Du);
  EXPECT_EQ(bytes.substr(97), "    1alice*   2bob      3carol");
}

TEST(DbfForeignFiles, ExtraHeaderBytesSurviveAnUpdate) {
  ScratchDir dir;
  DbfImage image;
  image.fields = {{"NAME", 'C', 3}};
  image.extra_header = "backlink";
  image.records = {" abc"};
  // The terminator lies at 64 with extra_header after it, so the header length covers 8 more
  // bytes.
  std::string original = dbf_image_bytes(image);
  write_file(dir.file("t.dbf"), original);
  auto table = dbf::open_table(dir.file("t.dbf"), dbf::kForUpdate);
  EXPECT_EQ(dbf::get_string(table.get(), "name"), "abc");
  dbf::close_table(table.get());
  std::string bytes = read_file(dir.file("t.dbf"));
  // Everything from the terminator on, including the extra bytes and the record, is left untouched
  // by the close.
  EXPECT_EQ(bytes.substr(64), original.substr(64));
  EXPECT_EQ(bytes.substr(64, 2), std::string("\x0D\x00", 2));
}

TEST(DbfForeignFiles, ReadOnlyTablesAreNeverWritten) {
  ScratchDir dir;
  DbfImage image;
  image.fields = {{"NAME", 'C', 3}};
  image.records = {" abc"};
  std::string original = dbf_image_bytes(image);  // dated 0/0/0, unlike any close
  write_file(dir.file("t.dbf"), original);
  auto table = dbf::open_table(dir.file("t.dbf"), dbf::kReadOnly);
  dbf::close_table(table.get());
  // Any rewrite would at least have dated the header.
  EXPECT_EQ(read_file(dir.file("t.dbf")), original);
}

TEST(DbfFields, FindFieldIgnoresCase) {
  ScratchDir dir;
  auto table = dbf::create_table(dir.file("user"));
  add_user_fields(table.get());
  for (const char* name : {"Email", "EMAIL", "email"}) {
    const dbf::Field* field = dbf::find_field(table.get(), name);
    ASSERT_NE(field, nullptr) << name;
    EXPECT_EQ(field->name, "EMAIL");
    // 1 + 6 + 20 + 20: EMAIL follows the deletion byte, ID, USERID and PASSWORD.
    EXPECT_EQ(field->offset, 47);
  }
  // The length must match too, so a suffix of a field name finds nothing.
  EXPECT_EQ(dbf::find_field(table.get(), "mail"), nullptr);
}

}  // namespace
