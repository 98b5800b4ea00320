/*
 * Tests the field gets and puts on a table from record_table, whose fields n, big, sum, s and d
 * are six, eleven, six, twenty and eight bytes wide, as the stored bytes show. The first three
 * tests store raw bytes into a field of the current record, then check what a get returns or what
 * bytes a put leaves behind. The last test runs each misuse in a child process and checks the
 * fatal message it prints.
 */
#include "dbf/fields.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "dbf/records.h"
#include "tests/support/child_run.h"
#include "tests/support/dbf_record_table.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(DbfGets, IntegerAndNumericTexts) {
  struct Case {
    const char* field;
    std::string bytes;
    double expected;
  };
  // "4\0x   " reads as "4" because the get stops at the zero byte, and a field of zero bytes reads
  // as empty and so as 0. The two big cases are INT_MAX and INT_MIN, the ends of the range given
  // to read_integer.
  const std::vector<Case> integers = {
      {"n", "    42", 42},
      {"n", "  4 2 ", 4},
      {"n", "      ", 0},
      {"n", "   -17", -17},
      {"n", "+5    ", 5},
      {"n", std::string("4\0x   ", 6), 4},
      {"n", std::string(6, '\0'), 0},
      {"big", " 2147483647", 2147483647.0},
      {"big", "-2147483648", -2147483648.0},
  };
  // Field n has no decimals, yet get_double accepts it because it checks only for type N; ".5" and
  // "3." have digits on one side of the point only.
  const std::vector<Case> numbers = {
      {"sum", "  9.95", 9.95}, {"sum", " -1e2 ", -100}, {"sum", "      ", 0},
      {"n", "    42", 42},     {"sum", "   .5 ", 0.5},  {"sum", "+3.   ", 3},
  };
  ScratchDir dir;
  auto table = record_table(dir.file("orders"));
  for (const Case& c : integers) {
    SCOPED_TRACE(c.field + (" '" + c.bytes + "'"));
    store(table.get(), c.field, c.bytes);
    EXPECT_EQ(dbf::get_int(table.get(), c.field), static_cast<int>(c.expected));
  }
  for (const Case& c : numbers) {
    SCOPED_TRACE(c.field + (" '" + c.bytes + "'"));
    store(table.get(), c.field, c.bytes);
    EXPECT_DOUBLE_EQ(dbf::get_double(table.get(), c.field), c.expected);
  }
}

// get_string and get_string_view must answer alike in each case: leading blanks stay, bytes above
// 0x7F pass unchanged, a zero byte cuts the text, and an all-blank field gives an empty text.
TEST(DbfGets, TextsAreBytesUpToAZero) {
  ScratchDir dir;
  auto table = record_table(dir.file("orders"));
  const std::vector<std::pair<std::string, std::string>> cases = {
      {pad("  Bob", 20), "  Bob"},
      {pad("M\xFCller \xE9t\xE9", 20), "M\xFCller \xE9t\xE9"},
      {pad(std::string("ab\0cd", 5), 20), "ab"},
      {std::string(20, ' '), ""},
      {"abcdefghijklmnopqrst", "abcdefghijklmnopqrst"},
  };
  for (const auto& [bytes, expected] : cases) {
    store(table.get(), "s", bytes);
    // The field is looked up as "S" although it was stored as "s".
    EXPECT_EQ(dbf::get_string(table.get(), "S"), expected);
    EXPECT_EQ(dbf::get_string_view(table.get(), "S"), expected);
  }
  store(table.get(), "n", "    42");
  EXPECT_EQ(dbf::get_text(table.get(), "n"), "    42");
  // d is never stored in this test, and get_text returns its bytes untrimmed.
  EXPECT_EQ(dbf::get_text(table.get(), "d"), std::string(8, ' '));
}

TEST(DbfPuts, FieldContentsAfterAPut) {
  struct Case {
    const char* field;
    std::string before;
    std::function<void(dbf::Table*)> put;
    std::string after;
  };
  const std::string twenty_five = "abcdefghijklmnopqrstuvwxy";
  // put_string cuts the 25 letters to 20 and pads shorter texts with blanks. put_text
  // right-aligns, so "7" over "   123" changes only the last byte, and an empty text changes
  // nothing.
  const std::vector<Case> cases = {
      {"s", pad("old", 20), [&](dbf::Table* t) { dbf::put_string(t, "s", twenty_five); }, twenty_five.substr(0, 20)},
      {"s", pad("old", 20), [](dbf::Table* t) { dbf::put_string(t, "s", ""); }, std::string(20, ' ')},
      {"s", pad("old", 20), [](dbf::Table* t) { dbf::put_string(t, "s", std::string("a\0b", 3)); }, pad("a", 20)},
      {"s", pad("old", 20), [](dbf::Table* t) { dbf::put_string(t, "S", "\xE9t\xE9"); }, pad("\xE9t\xE9", 20)},
      {"n", "      ", [](dbf::Table* t) { dbf::put_int(t, "n", -5); }, "    -5"},
      {"n", "      ", [](dbf::Table* t) { dbf::put_int(t, "n", 123456); }, "123456"},
      {"n", "   123", [](dbf::Table* t) { dbf::put_text(t, "n", "7"); }, "   127"},
      {"n", "   123", [](dbf::Table* t) { dbf::put_text(t, "n", ""); }, "   123"},
      {"d", "        ", [](dbf::Table* t) { dbf::put_text(t, "d", "19981029"); }, "19981029"},
  };
  ScratchDir dir;
  auto table = record_table(dir.file("orders"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + (" -> '" + c.after + "'"));
    store(table.get(), c.field, c.before);
    // Field big is read before and after each put, to show that a put writes only inside its own
    // field.
    std::string untouched = stored(table.get(), "big");
    c.put(table.get());
    EXPECT_EQ(stored(table.get(), c.field), c.after);
    EXPECT_EQ(stored(table.get(), "big"), untouched);
  }
}

TEST(DbfFieldErrors, EachMisuseEndsTheRunWithItsMessage) {
  struct Case {
    const char* expected;
    std::function<void(dbf::Table*)> body;
  };
  // Builds a body that stores the given bytes first, so each bad-value case starts from a known
  // field.
  auto with = [](const char* field, std::string bytes, std::function<void(dbf::Table*)> op) {
    return [=](dbf::Table* t) {
      store(t, field, bytes);
      op(t);
    };
  };
  // "99999999999" is beyond the int range, and 1e999 and 1e-999 are beyond what a double holds.
  // put_int of 1234567 or -123456 gives seven characters for the six-wide n. The add_field cases
  // rely on the table having no record buffer after a field is added.
  const std::vector<Case> cases = {
      {"iGF: bad integer in field n", with("n", "  4x  ", [](dbf::Table* t) { dbf::get_int(t, "n"); })},
      {"iGF: bad integer in field n", with("n", "   -  ", [](dbf::Table* t) { dbf::get_int(t, "n"); })},
      {"iGF: bad integer in field n", with("n", "  abc ", [](dbf::Table* t) { dbf::get_int(t, "n"); })},
      {"iGF: bad integer in field big", with("big", "99999999999", [](dbf::Table* t) { dbf::get_int(t, "big"); })},
      {"iGF: field sum not of integer type", [](dbf::Table* t) { dbf::get_int(t, "sum"); }},
      {"iGF: field s not of integer type", [](dbf::Table* t) { dbf::get_int(t, "s"); }},
      {"xGF: bad numeric in field sum", with("sum", "  9,95", [](dbf::Table* t) { dbf::get_double(t, "sum"); })},
      {"xGF: bad numeric in field sum", with("sum", "   inf", [](dbf::Table* t) { dbf::get_double(t, "sum"); })},
      {"xGF: bad numeric in field sum", with("sum", "  0x1A", [](dbf::Table* t) { dbf::get_double(t, "sum"); })},
      {"xGF: bad numeric in field big", with("big", "      1e999", [](dbf::Table* t) { dbf::get_double(t, "big"); })},
      {"xGF: bad numeric in field big", with("big", "     1e-999", [](dbf::Table* t) { dbf::get_double(t, "big"); })},
      {"xGF: field s not of numeric type", [](dbf::Table* t) { dbf::get_double(t, "s"); }},
      {"sGF: field n not of string type", [](dbf::Table* t) { dbf::get_string(t, "n"); }},
      {"Field 'nope' not found in orders", [](dbf::Table* t) { dbf::get_text(t, "nope"); }},
      {"Field 'nope' not found in orders", [](dbf::Table* t) { dbf::get_int(t, "nope"); }},
      {"Field 'nope' not found in orders", [](dbf::Table* t) { dbf::get_string(t, "nope"); }},
      {"Field 'nope' not present in 'orders.dbf'", [](dbf::Table* t) { dbf::put_text(t, "nope", "x"); }},
      {"Field 'nope' not present in 'orders.dbf'", [](dbf::Table* t) { dbf::put_int(t, "nope", 1); }},
      {"Field 'nope' not present in 'orders.dbf'", [](dbf::Table* t) { dbf::put_string(t, "nope", "x"); }},
      {"Too long string to PUT into n", [](dbf::Table* t) { dbf::put_int(t, "n", 1234567); }},
      {"Too long string to PUT into n", [](dbf::Table* t) { dbf::put_int(t, "n", -123456); }},
      {"Too long string to PUT into s", [](dbf::Table* t) { dbf::put_text(t, "s", std::string(21, 'x')); }},
      {"iPF: field sum not of integer type", [](dbf::Table* t) { dbf::put_int(t, "sum", 1); }},
      {"bPF: field n not of string type", [](dbf::Table* t) { dbf::put_string(t, "n", "1"); }},
      {"GF: dbf not open", [](dbf::Table*) { dbf::get_string(nullptr, "s"); }},
      {"PF: dbf not open", [](dbf::Table*) { dbf::put_string(nullptr, "s", "x"); }},
      {"GF: dbf not open", [](dbf::Table* t) { dbf::close_table(t), dbf::get_text(t, "s"); }},
      {"No DBF current record", [](dbf::Table* t) { dbf::add_field(t, "late", 'C', 1, 0), dbf::get_text(t, "s"); }},
      {"No DBF current record", [](dbf::Table* t) { dbf::add_field(t, "late", 'C', 1, 0), dbf::put_int(t, "n", 1); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expected);
    ScratchDir dir;
    // A fatal end stops the child, so each case gets a fresh directory and table. A body that
    // wrongly returns prints "returned", which makes the output check fail.
    ProcessResult result = run_in_child(
        [&] {
          auto table = record_table();
          c.body(table.get());
          std::printf("returned\n");
        },
        dir.path());
    // The fatal end writes "ASSERT: ", then the message and CRLF, and even so the child's exit
    // status is expected to be 0.
    EXPECT_EQ(result.out, std::string("ASSERT: ") + c.expected + "\r\n");
    EXPECT_EQ(result.status, 0);
  }
}

}  // namespace
