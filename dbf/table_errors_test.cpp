// Failures of the table layer: misuse by a caller, and damaged files. Each
// case runs as a run of its own and must end it with exactly its message,
// without a crash and without changing the file.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "base/fatal.h"
#include "dbf/fields.h"
#include "dbf/header.h"
#include "dbf/records.h"
#include "dbf/scan.h"
#include "dbf/table.h"
#include "tests/support/child_run.h"
#include "tests/support/dbf_image.h"
#include "tests/support/scratch_dir.h"

namespace {

// "t.dbf" with fields ID N 4 and NAME C 5 and `records` active records.
DbfImage small_image(int records) {
  DbfImage image;
  image.fields = {{"ID", 'N', 4}, {"NAME", 'C', 5}};
  // Each string is a whole 10-byte record: the blank deletion byte, "   i" as ID and "name " as
  // NAME. This layout holds only for a one-digit i.
  for (int i = 0; i < records; ++i) image.records.push_back("    " + std::to_string(i) + "name ");
  return image;
}

struct Outcome {
  std::string out;
  int status;
};

// Runs body in a child process in dir, where the cases open files by bare name. "returned" is
// printed only when body comes back, so a case that should end the run fails its comparison if it
// does not.
Outcome run_in(const ScratchDir& dir, const std::function<void()>& body) {
  ProcessResult result = run_in_child(
      [&] {
        body();
        std::printf("returned\n");
      },
      dir.path());
  return {result.out, result.status};
}

// A failed check prints "ASSERT: " and its text ending in CR LF. A failed open or fatal() prints
// "ERROR: " and an extra CR LF, as the expected answers below spell out.
std::string assertion(const std::string& text) { return "ASSERT: " + text + "\r\n"; }

TEST(DbfMisuse, OperationsOnAMissingOrClosedHandleNameThemselves) {
  // Labels are not the function names: read_field_descriptors answers as read_struct and on_record
  // as dbskipOK. locate_string and locate_int share locate_record's label, locaterec.
  const std::vector<std::pair<const char*, std::function<void(dbf::Table*)>>> cases = {
      {"dbfclose", [](dbf::Table* t) { dbf::close_table(t); }},
      {"add_field", [](dbf::Table* t) { dbf::add_field(t, "x", 'C', 1, 0); }},
      {"read_struct", [](dbf::Table* t) { dbf::read_field_descriptors(t); }},
      {"write_struct", [](dbf::Table* t) { dbf::write_field_descriptors(t); }},
      {"write_header", [](dbf::Table* t) { dbf::write_header(t); }},
      {"dbskipOK", [](dbf::Table* t) { dbf::on_record(t); }},
      {"skiprec", [](dbf::Table* t) { dbf::skip_records(t, 1); }},
      {"readrec", [](dbf::Table* t) { dbf::read_record(t); }},
      {"writerec", [](dbf::Table* t) { dbf::write_record(t); }},
      {"appendrec", [](dbf::Table* t) { dbf::append_record(t); }},
      {"gorec", [](dbf::Table* t) { dbf::go_to_record(t, 0); }},
      {"locaterec", [](dbf::Table* t) { dbf::locate_record(t, [](dbf::Table*) { return true; }); }},
      {"deleterec", [](dbf::Table* t) { dbf::delete_record(t); }},
      {"truncaterecs", [](dbf::Table* t) { dbf::truncate_records(t, 0); }},
      {"dbcount", [](dbf::Table* t) { dbf::record_count(t); }},
      {"isdeleted", [](dbf::Table* t) { dbf::is_deleted(t); }},
      {"find_field", [](dbf::Table* t) { dbf::find_field(t, "name"); }},
      {"locaterec", [](dbf::Table* t) { dbf::locate_string(t, "name", "x"); }},
      {"locaterec", [](dbf::Table* t) { dbf::locate_int(t, "id", 0); }},
      {"record_number", [](dbf::Table* t) { dbf::record_number(t); }},
      {"fields", [](dbf::Table* t) { dbf::fields(t); }},
      {"peekrec", [](dbf::Table* t) { dbf::peek_record(t, 0); }},
      {"record_bytes", [](dbf::Table* t) { dbf::record_bytes(t); }},
      {"record_length", [](dbf::Table* t) { dbf::record_length(t); }},
  };
  ScratchDir dir;
  write_file(dir.file("t.dbf"), dbf_image_bytes(small_image(1)));
  for (const auto& [label, op] : cases) {
    SCOPED_TRACE(label);
    // A null handle.
    Outcome missing = run_in(dir, [&] { op(nullptr); });
    EXPECT_EQ(missing.out, assertion(std::string(label) + ": dbf not open"));
    Outcome closed = run_in(dir, [&] {
      // The TablePtr outlives close_table, so op gets a handle whose file is closed rather than a
      // freed one.
      auto table = dbf::open_table("t.dbf", dbf::kForUpdate);
      dbf::close_table(table.get());
      op(table.get());
    });
    EXPECT_EQ(closed.out, assertion(std::string(label) + ": dbf not open"));
  }
}

TEST(DbfMisuse, EachFailureEndsTheRunWithItsMessage) {
  struct Case {
    std::string expected;  // the whole answer
    std::function<void()> body;
  };
  // A new, empty new.dbf with one C 5 field (record length 6) and no buffers, the state a table is
  // in between add_field and alloc_buffers.
  auto created = [] {
    auto table = dbf::create_table("new");
    dbf::add_field(table.get(), "name", 'C', 5, 0);
    return table;
  };
  // The add_field cases each hit one check: lower-case 'c' is no type, ABCDEFGHIJK has 11
  // characters, N allows at most 255, C takes no decimals, and 6 + 32763 = 32769 passes 32767.
  // go_to_record accepts 0 to count - 1 (nothing when empty), while truncate_records also accepts
  // the count itself. Open failures show the name as given, completed with ".dbf" except for the
  // over-long path, and the created path turns "/" into "\\".
  const std::vector<Case> cases = {
      {assertion("X[L] is not of rigt type, should be [CND]"),
       [&] { dbf::add_field(created().get(), "x", 'L', 1, 0); }},
      {assertion("X[c] is not of rigt type, should be [CND]"),
       [&] { dbf::add_field(created().get(), "x", 'c', 1, 0); }},
      {assertion("new: Field ABCDEFGHIJK C 1.0 does not fit a DBF table"),
       [&] { dbf::add_field(created().get(), "abcdefghijk", 'C', 1, 0); }},
      {assertion("new: Field PRICE N 256.0 does not fit a DBF table"),
       [&] { dbf::add_field(created().get(), "price", 'N', 256, 0); }},
      {assertion("new: Field CODE C 4.2 does not fit a DBF table"),
       [&] { dbf::add_field(created().get(), "code", 'C', 4, 2); }},
      {assertion("new: Field TEXT C 32763.0 does not fit a DBF table"),
       [&] { dbf::add_field(created().get(), "text", 'C', 32763, 0); }},
      {assertion("Record 5 not in DBF range [0..4]"),
       [] { dbf::go_to_record(dbf::open_table("t.dbf", dbf::kReadOnly).get(), 5); }},
      {assertion("Record -1 not in DBF range [0..4]"),
       [] { dbf::go_to_record(dbf::open_table("t.dbf", dbf::kReadOnly).get(), -1); }},
      {assertion("Record 0 not in DBF range [0..-1]"), [&] { dbf::go_to_record(created().get(), 0); }},
      {assertion("Record 6 not in DBF range [0..5]"),
       [] { dbf::truncate_records(dbf::open_table("t.dbf", dbf::kForUpdate).get(), 6); }},
      {assertion("Record -1 not in DBF range [0..5]"),
       [] { dbf::truncate_records(dbf::open_table("t.dbf", dbf::kForUpdate).get(), -1); }},
      {assertion("No DBF record buffer"), [&] { dbf::append_record(created().get()); }},
      {assertion("No DBF record buffer"), [&] { dbf::read_record(created().get()); }},
      {assertion("No DBF record buffer"), [&] { dbf::is_deleted(created().get()); }},
      {assertion("Record read error"),
       [&] {
         // The table has no records, so a read at record 0 runs past the end of the file even with
         // buffers allocated.
         auto table = created();
         dbf::alloc_buffers(table.get());
         dbf::read_record(table.get());
       }},
      {assertion("Record write error"), [] { dbf::write_record(dbf::open_table("t.dbf", dbf::kReadOnly).get()); }},
      {assertion("Record write error"), [] { dbf::append_record(dbf::open_table("t.dbf", dbf::kReadOnly).get()); }},
      {"ERROR: Couldn't create/open file items.dbf with mode rb\r\n\r\n",
       [] { dbf::open_table("items", dbf::kReadOnly); }},
      {"ERROR: Couldn't create/open file items.dbf with mode r+b\r\n\r\n",
       [] { dbf::open_table("items", dbf::kForUpdate); }},
      {"ERROR: Couldn't create/open file missing\\user.dbf with mode w+b\r\n\r\n",
       [] { dbf::create_table_in("missing/", "user.dbf"); }},
      {"ERROR: Couldn't create/open file ./" + std::string(510, 'd') + "items with mode rb\r\n\r\n",
       [] { dbf::open_table_in("./" + std::string(510, 'd'), "items", dbf::kReadOnly); }},
      {assertion("short: Header read error, mode=1"), [] { dbf::open_table("short", dbf::kReadOnly); }},
  };
  ScratchDir dir;
  write_file(dir.file("t.dbf"), dbf_image_bytes(small_image(5)));
  // A header cut off after 20 bytes, too short to read.
  write_file(dir.file("short.dbf"), dbf_image_bytes(small_image(0)).substr(0, 20));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    Outcome outcome = run_in(dir, c.body);
    // The fatal buffer cuts long texts; compare what fits.
    EXPECT_EQ(outcome.out.substr(0, 200), c.expected.substr(0, 200));
    // Every case is expected to leave the child with status 0, whether it ends through ASSERT or
    // ERROR.
    EXPECT_EQ(outcome.status, 0);
  }
}

// Writes to /dev/full fail for lack of space, perhaps only when stdio flushes or the file is
// synced. Both the close and the append must still report their failure rather than return.
TEST(DbfMisuse, FailedWritesAreNeverTakenForDone) {
  ScratchDir dir;
  std::filesystem::create_symlink("/dev/full", dir.file("full.dbf"));
  auto created = [] {
    auto table = dbf::create_table("full");
    dbf::add_field(table.get(), "name", 'C', 5, 0);
    dbf::alloc_buffers(table.get());
    return table;
  };
  Outcome header = run_in(dir, [&] { dbf::close_table(created().get()); });
  EXPECT_EQ(header.out, assertion("Header write error"));
  Outcome record = run_in(dir, [&] { dbf::append_record(created().get()); });
  EXPECT_EQ(record.out, assertion("Record write error"));
}

// Appends write their record at its final offset at once, but only close_table writes the count,
// and fatal() ends the run without closing. The file is therefore the original followed by the
// 10-byte record: blank flag, blank ID, "late ".
TEST(DbfMisuse, AFatalEndLeavesAppendedRecordsOutsideTheStoredCount) {
  ScratchDir dir;
  std::string original = dbf_image_bytes(small_image(1));
  write_file(dir.file("t.dbf"), original);
  Outcome outcome = run_in(dir, [] {
    auto table = dbf::open_table("t.dbf", dbf::kForUpdate);
    dbf::append_record(table.get());
    dbf::put_string(table.get(), "name", "late");
    dbf::write_record(table.get());
    fatal("Not enough memory");
  });
  EXPECT_EQ(outcome.out, "ERROR: Not enough memory\r\n\r\n");
  EXPECT_EQ(read_file(dir.file("t.dbf")), original + "     late ");
}

TEST(DbfDamagedFiles, OpeningEndsTheRunAndLeavesTheFileAlone) {
  struct Case {
    const char* what;
    std::string expected;
    std::function<std::string()> bytes;
  };
  // Each damaged image is a valid two-record table with exactly one change, built fresh on every
  // call.
  auto with = [](std::function<void(DbfImage&)> damage) {
    return [=] {
      DbfImage image = small_image(2);
      damage(image);
      return dbf_image_bytes(image);
    };
  };
  // With ID N 4 and NAME C 5, a valid image has record length 10 and header length 32 + 2 * 32 + 2
  // = 98. 0x8000 is read as the signed -32768, 96 leaves no byte for the terminator, and 11 is one
  // more than 1 + 4 + 5.
  const std::vector<Case> cases = {
      {"more records claimed than held", "t.dbf: Bad record count 5", with([](DbfImage& i) { i.record_count = 5; })},
      {"huge record count", "t.dbf: Bad record count 2147483647",
       with([](DbfImage& i) { i.record_count = 0x7FFFFFFF; })},
      {"negative record count", "t.dbf: Bad record count -1", with([](DbfImage& i) { i.record_count = -1; })},
      {"truncated last record", "t.dbf: Bad record count 2",
       [] {
         std::string bytes = dbf_image_bytes(small_image(2));
         // Cuts three bytes off the second record, so 2 records no longer fit in the file.
         return bytes.substr(0, bytes.size() - 3);
       }},
      {"record length 0", "t.dbf: Recsz couner error", with([](DbfImage& i) { i.record_length = 0; })},
      {"negative record length", "t.dbf: Recsz couner error", with([](DbfImage& i) { i.record_length = -10; })},
      {"record length one more than the fields", "t.dbf: Recsz couner error",
       with([](DbfImage& i) { i.record_length = 11; })},
      {"fields overrun the record", "t.dbf: Recsz couner error", with([](DbfImage& i) {
         // A 300-byte NAME starting at offset 5 runs past the claimed 10-byte record.
         i.fields[1].length = 300;
         i.record_length = 10;
       })},
      {"no room for the terminator", "t.dbf: Bad header length 96", with([](DbfImage& i) { i.header_length = 96; })},
      {"header length inside the descriptors", "t.dbf: Bad header length 40",
       with([](DbfImage& i) { i.header_length = 40; })},
      {"negative header length", "t.dbf: Bad header length -32768",
       with([](DbfImage& i) { i.header_length = 0x8000; })},
      {"field name without its zero", "t.dbf: Bad field name in descriptor 2",
       with([](DbfImage& i) { i.fields[1].name = "NAMENAMENAM"; })},
      {"descriptors run to the end of the file", "Field descr read error", with([](DbfImage& i) {
         // With no terminator and no records, the descriptor reader meets the end of the file long
         // before the claimed header length.
         i.terminator = "";
         i.records.clear();
         i.header_length = 4000;
       })},
      {"file ends inside a descriptor", "Field descr read error",
       [] { return dbf_image_bytes(small_image(0)).substr(0, 32 + 40); }},
      {"unknown field type", "FLAG[L] is not of rigt type, should be [CND]", with([](DbfImage& i) {
         // The type 'L' is refused with the same message add_field gives a caller.
         i.fields.push_back({"FLAG", 'L', 1});
       })},
      {"record longer than a header can tell", "t.dbf: Field B C 20000.0 does not fit a DBF table",
       with([](DbfImage& i) {
         // 1 + 20000 fits in 32767 but 1 + 40000 does not, so B is the field named. Opening checks
         // descriptors as add_field does, naming the table by its path.
         i.fields = {{"A", 'C', 20000}, {"B", 'C', 20000}};
       })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    std::string original = c.bytes();
    write_file(dir.file("t.dbf"), original);
    // Both modes must refuse the file the same way.
    for (int mode : {dbf::kReadOnly, dbf::kForUpdate}) {
      Outcome outcome = run_in(dir, [&] { dbf::open_table("t.dbf", mode); });
      EXPECT_EQ(outcome.out, assertion(c.expected));
      EXPECT_EQ(outcome.status, 0);
    }
    // Even for update, the failed open leaves every byte as it was.
    EXPECT_EQ(read_file(dir.file("t.dbf")), original);
  }
}

}  // namespace
