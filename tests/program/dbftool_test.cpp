// dbftool, the merchant's CSV tool, against an independent dBASE
// implementation: it exports what that one wrote, that one reads what it
// imported, round trips lose nothing, and whatever does not fit is refused
// without touching the table.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/independent_dbf.h"
#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace {

ProcessResult dbftool(const std::vector<std::string>& arguments, const std::string& input, const std::string& cwd) {
  ProcessSpec command{.argv = {built_program("dbftool")}, .env = inherited_environment(), .input = input, .cwd = cwd};
  command.argv.insert(command.argv.end(), arguments.begin(), arguments.end());
  command.env["ASAN_OPTIONS"] = "detect_leaks=0";
  return run_process(command);
}

std::vector<std::string> directory_entries(const std::string& path) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(path)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Dbftool, ExportsWhatAnotherProgramWrote) {
  ScratchDir dir;
  write_independent_dbf(dir.file("items.dbf"),
                        R"json({"fields": "NAME C(12); QTY N(5,0); PRICE N(8,2); DAY D",
                            "records": [["a,\"b\"", 7, 9.95, "20240131"], ["gone", 1, 1, null],
                                        ["line1\nline2", -3, null, null], ["", 0, 0.5, null]],
                            "deleted": [1]})json");
  ProcessResult run = dbftool({"export", "items.dbf"}, "", dir.path());
  EXPECT_EQ(run.out,
            "NAME:C:12,QTY:N:5:0,PRICE:N:8:2,DAY:D:8\r\n"
            "\"a,\"\"b\"\"\",7,9.95,20240131\r\n"
            "\"line1\nline2\",-3,,\r\n"
            ",0,0.50,\r\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.status, 0);
}

TEST(Dbftool, ImportIsReadByAnotherProgramAndRoundTrips) {
  ScratchDir dir;
  const std::string input =
      "\xEF\xBB\xBFname:c:14,Qty:N:5,PRICE:n:8:2,DAY:D:8\n"  // byte order mark, any case, no decimals
      "\" lead\",+5, 9.95 ,20240131\n"
      "\"say \"\"hi\"\"\r\nbye\",-12,,\r\n"
      "\n"  // empty lines are no records
      "exactly 14 chr,99999,12345.67,\n";
  ProcessResult imported = dbftool({"import", "items.dbf"}, input, dir.path());
  ASSERT_EQ(imported.status, 0) << imported.err;
  EXPECT_EQ(imported.out + imported.err, "");
  EXPECT_EQ(read_independent_dbf(dir.file("items.dbf")),
            "[false, \" lead         \", 5, 9.95, \"20240131\"]\n"
            "[false, \"say \\\"hi\\\"\\r\\nbye \", -12, null, null]\n"
            "[false, \"exactly 14 chr\", 99999, 12345.67, null]\n");

  const std::string canonical =
      "NAME:C:14,QTY:N:5:0,PRICE:N:8:2,DAY:D:8\r\n"
      "\" lead\",+5,9.95,20240131\r\n"
      "\"say \"\"hi\"\"\r\nbye\",-12,,\r\n"
      "exactly 14 chr,99999,12345.67,\r\n";
  ProcessResult exported = dbftool({"export", "items.dbf"}, "", dir.path());
  EXPECT_EQ(exported.out, canonical);
  const std::string first_table = read_file(dir.file("items.dbf"));
  ASSERT_EQ(dbftool({"import", "again.dbf"}, exported.out, dir.path()).status, 0);
  EXPECT_EQ(read_file(dir.file("again.dbf")), first_table) << "table -> CSV -> table is the same file";
  EXPECT_EQ(directory_entries(dir.path()), (std::vector<std::string>{"again.dbf", "items.dbf"}));
}

struct Refusal {
  const char* name;
  std::string input;
  std::string message;  // standard error
};

TEST(Dbftool, RefusesWhatDoesNotFitAndKeepsTheTable) {
  const std::string header = "NAME:C:4,QTY:N:3:0,PRICE:N:5:2,DAY:D:8\n";
  const Refusal refusals[] = {
      {"empty input", "", "nothing written: the input has no header row"},
      {"value too long", header + "abcde,1,1.00,\n",
       "nothing written:\n  line 2, field NAME: \"abcde\" longer than the field's 4 characters"},
      {"every problem listed", header + "ok,1x,1.234,2024-1-1\nok,1000,-99.99,\n",
       "nothing written:\n"
       "  line 2, field QTY: \"1x\" is not a whole number\n"
       "  line 2, field PRICE: \"1.234\" is not a number with at most 2 decimals\n"
       "  line 2, field DAY: \"2024-1-1\" is not a date of digits (YYYYMMDD)\n"
       "  line 3, field QTY: \"1000\" longer than the field's 3 characters\n"
       "  line 3, field PRICE: \"-99.99\" longer than the field's 5 characters"},
      {"decimals in a whole number", header + "ok,1.5,,\n",
       "nothing written:\n  line 2, field QTY: \"1.5\" is not a whole number"},
      {"row too short", header + "ok,1\n", "nothing written:\n  line 2: 2 values for 4 fields"},
      {"zero byte", header + std::string("a\0b,1,,\n", 8),
       "nothing written:\n  line 2, field NAME: \"a\\x00b\" holds a zero byte"},
      {"unclosed quote", header + "\"ab,1,,\n", "nothing written: line 2: a quoted value that is never closed"},
      {"quote inside a value", header + "a\"b,1,,\n",
       "nothing written: line 2: a double quote inside a value that does not start with one"},
      {"bad header", "NAME:X:4,LONGER_THAN10:C:1,QTY:N:0,AMOUNT:N:3:3,MEMO:C:5:1,QTY:N:2,N2\n",
       "nothing written:\n"
       "  header, column 1: \"NAME:X:4\" has a type other than C, N or D\n"
       "  header, column 2: \"LONGER_THAN10:C:1\" needs a name of 1 to 10 characters that begins with a letter\n"
       "  header, column 3: \"QTY:N:0\" needs a length from 1 to 255\n"
       "  header, column 4: \"AMOUNT:N:3:3\" needs fewer decimals than its length\n"
       "  header, column 5: \"MEMO:C:5:1\" has decimals, which only N fields take\n"
       "  header, column 7: \"N2\" is not NAME:TYPE:LENGTH or NAME:TYPE:LENGTH:DECIMALS"},
      {"duplicate field", "QTY:N:2,qty:C:2\n", "nothing written:\n  header: field QTY appears twice"},
      {"record too long", "A:C:30000,B:C:3000\n",
       "nothing written:\n  header: the fields add up to 33001 bytes a record, more than 32767"},
  };
  for (const Refusal& refusal : refusals) {
    ScratchDir dir;
    write_file(dir.file("items.dbf"), "the merchant's table");
    ProcessResult run = dbftool({"import", "items.dbf"}, refusal.input, dir.path());
    EXPECT_EQ(run.err, "dbftool: " + refusal.message + "\n") << refusal.name;
    EXPECT_EQ(run.out, "") << refusal.name;
    EXPECT_EQ(run.status, 1) << refusal.name;
    EXPECT_EQ(read_file(dir.file("items.dbf")), "the merchant's table") << refusal.name;
    EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"items.dbf"}) << refusal.name;
  }
}

// The longest record and the most fields a table may have are taken; one
// byte or one field more is refused, and the table stays as it was.
TEST(Dbftool, RecordLengthAndFieldCountHoldFromBothSides) {
  auto fields = [](int count) {
    std::string header;
    for (int i = 1; i <= count; ++i) header += (i > 1 ? ",F" : "F") + std::to_string(i) + ":C:1";
    return header + "\n";
  };
  struct Case {
    std::string header;
    std::string refusal;  // "" when the import succeeds
  };
  const Case cases[] = {
      {"A:C:32766\n", ""},
      {"A:C:32767\n", "nothing written:\n  header: the fields add up to 32768 bytes a record, more than 32767"},
      {fields(1022), ""},
      {fields(1023), "nothing written:\n  header: more than 1022 fields"},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    write_file(dir.file("items.dbf"), "the merchant's table");
    ProcessResult run = dbftool({"import", "items.dbf"}, c.header, dir.path());
    EXPECT_EQ(run.status, c.refusal.empty() ? 0 : 1) << c.header.substr(0, 40) << run.err;
    EXPECT_EQ(run.err, c.refusal.empty() ? "" : "dbftool: " + c.refusal + "\n") << c.header.substr(0, 40);
    EXPECT_EQ(read_file(dir.file("items.dbf")) == "the merchant's table", !c.refusal.empty()) << c.header.substr(0, 40);
    EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"items.dbf"}) << c.header.substr(0, 40);
  }
}

TEST(Dbftool, DamagedTableFailsOnStandardError) {
  ScratchDir dir;
  write_independent_dbf(dir.file("items.dbf"), R"json({"fields": "NAME C(4)", "records": [["ab"]]})json");
  std::string file = read_file(dir.file("items.dbf"));
  file[10] = 9;  // record length 9 for fields of 1 + 4 bytes
  write_file(dir.file("items.dbf"), file);
  const std::pair<std::vector<std::string>, std::string> runs[] = {
      {{"export", "items.dbf"}, "dbftool: items.dbf: Recsz couner error\n"},
      {{"export", "missing.dbf"}, "dbftool: Couldn't create/open file missing.dbf with mode rb\n"},
      {{"import", "no/such/dir/items.dbf"}, "dbftool: Couldn't create/open file no/such/dir/items.import-"},
      {{"export", "items.csv"}, "dbftool: the table's file name must end in .dbf\n"},
  };
  for (const auto& [arguments, message] : runs) {
    ProcessResult run = dbftool(arguments, "A:C:1\n", dir.path());
    EXPECT_EQ(run.err.substr(0, message.size()), message) << arguments[1];
    EXPECT_EQ(run.out, "") << arguments[1];
    EXPECT_EQ(run.status, 1) << arguments[1];
  }
  EXPECT_EQ(directory_entries(dir.path()), std::vector<std::string>{"items.dbf"}) << "no error.log, nothing left";
  EXPECT_EQ(dbftool({"export"}, "", dir.path()).status, 2) << "usage";
}

}  // namespace
