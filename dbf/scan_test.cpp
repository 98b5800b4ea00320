// The fast scans and the in-place tests against what the gets and the plain
// scans answer.
#include "dbf/scan.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "dbf/fields.h"
#include "dbf/handle.h"
#include "dbf/records.h"
#include "tests/support/child_run.h"
#include "tests/support/dbf_record_table.h"
#include "tests/support/scratch_dir.h"

namespace {

// The in-place tests answer as comparing the gets' results would: each field
// text against candidates that differ from it in the ways a byte-wise test
// could get wrong (blanks at either end, a prefix, the bytes past a zero).
TEST(DbfInPlaceTests, AnswerAsTheGetsCompare) {
  ScratchDir dir;
  auto table = record_table(dir.file("orders"));
  const std::vector<std::string> texts = {
      pad("Bob", 20),       pad("  Bob", 20),       pad(std::string("Bob\0cd", 6), 20),
      std::string(20, ' '), "abcdefghijklmnopqrst", std::string(20, '\0'),
      pad("a b", 20),       pad("Bob\t", 20),
  };
  const std::vector<std::string> candidates = {
      "Bob",
      "  Bob",
      "Bob ",
      "Bo",
      "",
      " ",
      "abcdefghijklmnopqrst",
      "abcdefghijklmnopqrstu",
      std::string("Bob\0cd", 6),
      "a b",
      "a",
      "Bob\t",
  };
  for (const std::string& bytes : texts) {
    store(table.get(), "s", bytes);
    for (const std::string& candidate : candidates) {
      SCOPED_TRACE("'" + bytes + "' against '" + candidate + "'");
      EXPECT_EQ(dbf::string_equals(table.get(), "S", candidate), dbf::get_string(table.get(), "s") == candidate);
    }
  }
  const std::vector<std::pair<const char*, std::string>> numbers = {
      {"n", "    42"},
      {"n", "  4 2 "},
      {"n", "      "},
      {"n", "   -17"},
      {"n", "+5    "},
      {"n", "-0    "},
      {"n", std::string("4\0x   ", 6)},
      {"n", std::string(6, '\0')},
      {"n", " \t 7  "},
      {"n", "\t     "},
      {"n", "000042"},
      {"big", " 2147483647"},
      {"big", "-2147483648"},
      {"big", "  123456789"},
      {"big", " 1234567890"},
      {"big", "00000000042"},
      {"big", " -12345678 "},
  };
  for (const auto& [field, bytes] : numbers) {
    store(table.get(), field, bytes);
    const int value = dbf::get_int(table.get(), field);
    for (int candidate : {value, value ^ 1, ~value, 0, 42}) {
      SCOPED_TRACE(field + (" '" + bytes + "' against " + std::to_string(candidate)));
      EXPECT_EQ(dbf::int_equals(table.get(), field, candidate), value == candidate);
    }
  }
}

// What the gets refuse, the in-place tests refuse with the same message.
TEST(DbfInPlaceTests, EndTheRunAsTheGetsDo) {
  struct Case {
    const char* field;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"n", "  4x  "},   {"n", "   -  "},        {"n", "  abc "},        {"n", "--5   "},
      {"n", "+     "},   {"big", "99999999999"}, {"big", "-2147483649"}, {"big", " 2147483648"},
      {"sum", "  9.95"}, {"s", pad("x", 20)},    {"d", "19981029"},      {"nope", ""},
  };
  auto ending_of = [](const Case& c, const std::function<void(dbf::Table*)>& test) {
    ScratchDir dir;
    ProcessResult result = run_in_child(
        [&] {
          auto table = record_table();
          if (!c.bytes.empty()) store(table.get(), c.field, c.bytes);
          test(table.get());
          std::printf("returned\n");
        },
        dir.path());
    EXPECT_EQ(result.status, 0);
    return result.out;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field + (" '" + c.bytes + "'"));
    std::string by_get = ending_of(c, [&](dbf::Table* t) { dbf::get_int(t, c.field); });
    EXPECT_EQ(by_get.rfind("ASSERT: ", 0), 0u) << by_get;
    EXPECT_EQ(ending_of(c, [&](dbf::Table* t) { dbf::int_equals(t, c.field, 0); }), by_get);
  }
  for (const char* field : {"n", "d", "nope"}) {
    SCOPED_TRACE(field);
    const Case c{field, ""};
    std::string by_get = ending_of(c, [&](dbf::Table* t) { dbf::get_string(t, field); });
    EXPECT_EQ(by_get.rfind("ASSERT: ", 0), 0u) << by_get;
    EXPECT_EQ(ending_of(c, [&](dbf::Table* t) { dbf::string_equals(t, field, ""); }), by_get);
    EXPECT_EQ(ending_of(c, [&](dbf::Table* t) { dbf::get_string_view(t, field); }), by_get);
  }
  const Case closed{"s", ""};
  EXPECT_EQ(ending_of(closed, [](dbf::Table* t) { dbf::close_table(t), dbf::string_equals(t, "s", ""); }),
            "ASSERT: GF: dbf not open\r\n");
  EXPECT_EQ(ending_of(closed, [](dbf::Table* t) { dbf::add_field(t, "late", 'C', 1, 0), dbf::int_equals(t, "n", 0); }),
            "ASSERT: No DBF current record\r\n");
}

// The scans that test a field where it lies, one record at a time and all in
// one call, find the same records as locate_record with the in-place tests, and
// leave the table as it does: over a
// file of several read windows, with deleted records, the last record
// deleted, and numbers and texts in the forms the tests must tell apart.
TEST(DbfFieldScans, FindWhatLocateRecordFinds) {
  ScratchDir dir;
  auto table = record_table(dir.file("orders"));
  const std::vector<std::string> texts = {pad("Bob", 20), pad("Bobby", 20), pad("  Bob", 20),
                                          pad(std::string("Bob\0x", 5), 20), std::string(20, ' ')};
  // Each form of 7 that is not plain follows a record that does not match.
  // A zero byte ends the text that is read: " 7" and "" (blank, so 0).
  const std::vector<std::string> numbers = {"     7",
                                            "7     ",
                                            "+7    ",
                                            "000007",
                                            "  -7  ",
                                            "      ",
                                            "    17",
                                            " \t 7  ",
                                            std::string(" 7\0 9 ", 6),
                                            std::string("7 \0xx ", 6),
                                            std::string("\0    7", 6)};
  const int count = 5000;
  for (int i = 0; i < count; ++i) {
    dbf::append_record(table.get());
    store(table.get(), "s", texts[static_cast<std::size_t>(i * 7 % 11) % texts.size()]);
    store(table.get(), "n", numbers[static_cast<std::size_t>(i) % numbers.size()]);
    dbf::write_record(table.get());
    if (i % 17 == 3 || i == count - 1) dbf::delete_record(table.get());
  }
  struct Scan {
    std::vector<int> found;
    int current;
    std::string record;
  };
  auto scan = [&](const std::function<int()>& locate) {
    Scan result;
    dbf::go_to_record(table.get(), 0);
    while (locate()) {
      result.found.push_back(table->current);
      dbf::skip_records(table.get(), 1);
    }
    EXPECT_EQ(dbf::on_record(table.get()), 0);
    result.current = table->current;
    result.record = table->record;
    return result;
  };
  // The same scan as one call, with the tests made once.
  auto scan_each = [&](std::string_view text) {
    Scan result;
    dbf::go_to_record(table.get(), 0);
    const dbf::FieldSearch search = dbf::string_search(table.get(), "s", text);
    dbf::for_each_where(table.get(), search.first_candidate, search.accept,
                        [&](dbf::Table* t) { result.found.push_back(t->current); });
    EXPECT_EQ(dbf::on_record(table.get()), 0);
    result.current = table->current;
    result.record = table->record;
    return result;
  };
  auto expect_same = [](const Scan& fast, const Scan& slow) {
    EXPECT_EQ(fast.found, slow.found);
    EXPECT_EQ(fast.current, slow.current);
    EXPECT_EQ(fast.record, slow.record);
  };
  for (const std::string text : {"Bob", "  Bob", "Bobby", "", "Bo", "Bob\0x"}) {
    SCOPED_TRACE("text '" + text + "'");
    Scan fast = scan([&] { return dbf::locate_string(table.get(), "s", text); });
    expect_same(fast, scan([&] {
                  return dbf::locate_record(table.get(),
                                            [&](dbf::Table* t) { return dbf::string_equals(t, "s", text); });
                }));
    expect_same(scan_each(text), fast);
    if (text == "Bob") {
      EXPECT_GT(fast.found.size(), 100u);
    }
  }
  for (int value : {7, 17, -7, 0, 8}) {
    SCOPED_TRACE("number " + std::to_string(value));
    Scan fast = scan([&] { return dbf::locate_int(table.get(), "n", value); });
    expect_same(fast, scan([&] {
                  return dbf::locate_record(table.get(), [&](dbf::Table* t) { return dbf::int_equals(t, "n", value); });
                }));
    if (value == 7) {
      EXPECT_GT(fast.found.size(), 100u);
    }
  }
}

// A bad field ends a scan as the in-place test ends it, once a record is
// tested; a table without records is scanned without a test.
TEST(DbfFieldScans, EndTheRunAsTheTestsDo) {
  auto ending_of = [](int records, const std::function<void(dbf::Table*)>& scan) {
    ScratchDir dir;
    ProcessResult result = run_in_child(
        [&] {
          auto table = record_table();
          for (int i = 0; i < records; ++i) dbf::append_record(table.get());
          if (records > 0) {
            store(table.get(), "n", "  4x  ");
            dbf::write_record(table.get());
            dbf::go_to_record(table.get(), 0);
          }
          scan(table.get());
          std::printf("returned\n");
        },
        dir.path());
    EXPECT_EQ(result.status, 0);
    return result.out;
  };
  const std::vector<std::pair<std::function<void(dbf::Table*)>, std::function<void(dbf::Table*)>>> pairs = {
      {[](dbf::Table* t) { dbf::locate_int(t, "n", 1); },
       [](dbf::Table* t) { dbf::locate_record(t, [](dbf::Table* u) { return dbf::int_equals(u, "n", 1); }); }},
      {[](dbf::Table* t) { dbf::locate_int(t, "s", 1); }, [](dbf::Table* t) { dbf::int_equals(t, "s", 1); }},
      {[](dbf::Table* t) { dbf::locate_string(t, "n", ""); }, [](dbf::Table* t) { dbf::string_equals(t, "n", ""); }},
      {[](dbf::Table* t) { dbf::locate_string(t, "nope", ""); },
       [](dbf::Table* t) { dbf::string_equals(t, "nope", ""); }},
  };
  for (const auto& [fast, slow] : pairs) {
    std::string by_test = ending_of(3, slow);
    EXPECT_EQ(by_test.rfind("ASSERT: ", 0), 0u) << by_test;
    EXPECT_EQ(ending_of(3, fast), by_test);
    EXPECT_EQ(ending_of(0, fast), "returned\r\n");
  }
}

}  // namespace
