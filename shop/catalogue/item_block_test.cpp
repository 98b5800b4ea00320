#include "shop/catalogue/item_block.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "tests/support/child_run.h"
#include "tests/support/dbf_record_table.h"
#include "tests/support/scratch_dir.h"

namespace shop {

namespace {

struct Column {
  const char* name;
  char type;
  int length;
  int decimals;
};

const std::vector<Column> kItemColumns = {
    {"catalogid", 'C', 10, 0}, {"name", 'C', 40, 0},     {"category", 'C', 20, 0}, {"price1", 'N', 20, 2},
    {"price2", 'N', 20, 2},    {"price3", 'N', 20, 2},   {"price4", 'N', 20, 2},   {"price5", 'N', 20, 2},
    {"linedesc", 'C', 30, 0},  {"htmldesc", 'C', 30, 0}, {"image", 'C', 12, 0},    {"target", 'C', 8, 0},
    {"sound", 'C', 8, 0},      {"tax", 'N', 8, 2},
};

// Amounts as a merchant's table may hold them, with the ones whose
// formatting is easy to get wrong: halves of a cent, signs, exponents, wide
// numbers (up to where the nearest double is more than half a cent off),
// blanks, a zero byte.
const std::vector<std::string> kAmounts = {
    "9.95",
    "0.125",
    "0.375",
    "2.675",
    "-0.001",
    "-0",
    "1e20",
    "123456789.99",
    "   .5",
    "",
    "+3.",
    "1.005",
    "-12.345",
    "7E-3",
    "99999999999",
    std::string("4.5\0x", 5),
    "007.5",
    "-0.00",
    "000",
    "99999999999.99",
    "100000000000000.01",
    "12345678901234.1",
    "5 ",
    "0.50",
    "00.50",
    "-12.34",
    "1234567.89",
    "-0.05",
    "12.3",
    "0.00",
    "3 1.00",
};

// Records of a table with `columns`, one per amount: the amount in every
// price and in the tax (at the start of the field, or at its end as dBASE
// writes numbers), texts with trailing blanks, empty ones, a zero byte and
// leading blanks; answers their numbers. A deleted record lies between every
// two.
std::vector<int> stored_records(dbf::Table* table, const std::vector<Column>& columns, bool numbers_at_end) {
  for (const Column& column : columns) dbf::add_field(table, column.name, column.type, column.length, column.decimals);
  dbf::alloc_buffers(table);
  std::vector<int> records;
  for (std::size_t i = 0; i < kAmounts.size(); ++i) {
    dbf::append_record(table);
    dbf::delete_record(table);
    dbf::append_record(table);
    for (const Column& column : columns) {
      const dbf::Field* field = dbf::find_field(table, column.name);
      const std::string prefixes[] = {"", "  ", std::string("x\0y", 3)};
      std::string text = column.type == 'N' ? kAmounts[(i + static_cast<std::size_t>(column.length)) % kAmounts.size()]
                                            : prefixes[i % 3] + column.name + (i % 2 ? "  " : "");
      text.resize(std::min<std::size_t>(text.size(), static_cast<std::size_t>(field->length)));
      const std::size_t at = column.type == 'N' && numbers_at_end ? field->length - text.size() : 0;
      std::string bytes(static_cast<std::size_t>(field->length), ' ');
      bytes.replace(at, text.size(), text);
      store(table, column.name, bytes);
    }
    dbf::write_record(table);
    records.push_back(dbf::record_number(table));
  }
  return records;
}

// What a run shows when it prints `records` one block at a time and all at
// once, for each price column count and with and without the category; the
// run ends with an assertion from `failing_columns` price columns on.
void expect_same_output(const std::vector<Column>& columns, int failing_columns = 99,
                        const std::string& bad_amount = "", bool numbers_at_end = false) {
  for (int price_columns : {0, 1, 3, 5, 7}) {
    for (bool with_category : {false, true}) {
      SCOPED_TRACE(std::to_string(price_columns) + (with_category ? " with category" : ""));
      auto output_of = [&](bool all_at_once) {
        ScratchDir dir;
        return run_in_child(
                   [&] {
                     auto table = dbf::create_table("items");
                     std::vector<int> records = stored_records(table.get(), columns, numbers_at_end);
                     if (!bad_amount.empty()) {
                       dbf::go_to_record(table.get(), records[3]);
                       dbf::put_text(table.get(), "tax", bad_amount);
                       dbf::write_record(table.get());
                     }
                     StreamReply reply(stdout);
                     if (all_at_once) {
                       print_item_blocks(table.get(), records, price_columns, with_category, reply);
                     } else {
                       for (int record : records) {
                         dbf::go_to_record(table.get(), record);
                         print_item_block(table.get(), price_columns, with_category, reply);
                       }
                     }
                     std::printf("END\n");
                   },
                   dir.path())
            .out;
      };
      const std::string one_at_a_time = output_of(false);
      if (price_columns >= failing_columns) {
        EXPECT_NE(one_at_a_time.find("ASSERT: "), std::string::npos) << one_at_a_time;
      } else {
        EXPECT_GT(one_at_a_time.size(), 1000u);
        EXPECT_EQ(one_at_a_time.substr(one_at_a_time.size() - 5), "END\r\n");
      }
      EXPECT_EQ(output_of(true), one_at_a_time);
    }
  }
}

}  // namespace

// Amounts where dBASE puts them, in fields of the widths a merchant's table
// has: most are printed as they are stored.
const std::vector<Column> kNarrowNumbers = {
    {"catalogid", 'C', 10, 0}, {"name", 'C', 40, 0},     {"category", 'C', 20, 0}, {"price1", 'N', 10, 2},
    {"price2", 'N', 9, 2},     {"price3", 'N', 8, 2},    {"price4", 'N', 5, 2},    {"price5", 'N', 7, 2},
    {"linedesc", 'C', 30, 0},  {"htmldesc", 'C', 30, 0}, {"image", 'C', 12, 0},    {"target", 'C', 8, 0},
    {"sound", 'C', 8, 0},      {"tax", 'N', 6, 2},
};

TEST(ItemBlocks, AllAtOnceGiveTheBytesOfOneAtATime) {
  expect_same_output(kItemColumns);
  expect_same_output(kNarrowNumbers, 99, "", true);
}

// A record whose block ends the run ends it at the same byte, after the
// blocks before it; a table without the tax field or with a text price ends
// it at its first block.
TEST(ItemBlocks, AllAtOnceEndTheRunWhereOneAtATimeDoes) {
  expect_same_output(kItemColumns, 0, "   4x   ");
  std::vector<Column> without_tax(kItemColumns.begin(), kItemColumns.end() - 1);
  expect_same_output(without_tax, 0);
  std::vector<Column> text_price = kItemColumns;
  text_price[4].type = 'C';
  text_price[4].decimals = 0;
  expect_same_output(text_price, 2);
}

}  // namespace shop
