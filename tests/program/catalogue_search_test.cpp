// The catalogue searches: record order, case rules, the argument lists with
// their counts and end marks, and the fatal end on a numeric search field.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/program/catalogue_items.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace {

const std::vector<Item> kItems = {
    {.database = "shop",
     .category = "Tea",
     .catalogid = "A1",
     .name = "Green tea",
     .prices = 2,
     .price = {9.95, 12.5},
     .linedesc = "Loose tea leaves",
     .tax = 5},
    {.database = "other", .category = "Mugs", .catalogid = "M1", .name = "Tea mug", .prices = 1, .price = {4}},
    {.database = "shop", .category = "Tea", .catalogid = "Z9", .name = "Gone tea", .deleted = true},
    {.database = "shop",
     .category = "Coffee",
     .catalogid = "B7",
     .name = "Espresso",
     .prices = 1,
     .price = {2.5},
     .linedesc = "Strong"},
    {.database = "shop", .category = "", .catalogid = "", .name = "No id"},
};

// The blocks with category line, for price columns 2 and 1.
const std::string kA1 =
    "A1\nGreen tea\n      9.95      12.50 \nCATEGORY = Tea\nLINE = Loose tea leaves\nTAX =       5.00\n\n";
const std::string kM1 = "M1\nTea mug\n      4.00       0.00 \nCATEGORY = Mugs\n\n";
const std::string kB7 = "B7\nEspresso\n      2.50       0.00 \nCATEGORY = Coffee\nLINE = Strong\n\n";
const std::string kM1Single = "M1\nTea mug\n      4.00 \nCATEGORY = Mugs\n\n";
const std::string kB7Single = "B7\nEspresso\n      2.50 \nCATEGORY = Coffee\nLINE = Strong\n\n";

struct SearchCase {
  const char* name;
  std::string command;
  std::vector<std::string> arguments;
  std::string expected;  // after the answer header, "\n" for CR LF
};

TEST(CatalogueSearch, AnswersByRequest) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("db"));
  write_items_table(dir.file("db/items.dbf"), kItems);
  const std::string end_mark = "<THAT'S EOF>";
  const SearchCase cases[] = {
      {"record order, not request order", "DB_SEARCH_ID", {"2", "B7", "A1"}, "Ok\n" + kA1 + kB7},
      {"any catalogue; one price column", "DB_SEARCH_ID", {"1", "M1"}, "Ok\n" + kM1Single},
      {"identifiers are case-sensitive", "DB_SEARCH_ID", {"1", "a1"}, "Ok\n"},
      {"deleted items are never found", "DB_SEARCH_ID", {"1", "Z9"}, "Ok\n"},
      {"count 0", "DB_SEARCH_ID", {"0", "A1"}, "Ok\n"},
      {"empty count line is 0", "DB_SEARCH_ID", {"", "A1"}, "Ok\n"},
      {"white space and a sign", "DB_SEARCH_ID", {" +2", "A1", "B7"}, "Ok\n" + kA1 + kB7},
      {"trailing blanks and tabs removed", "DB_SEARCH_ID", {"1 \t", "B7  \t"}, "Ok\n" + kB7Single},
      {"an item once, however often named", "DB_SEARCH_ID", {"3", "A1", "A1", "B7"}, "Ok\n" + kA1 + kB7},
      {"end mark closes the list", "DB_SEARCH_ID", {"3", "A1", end_mark, "B7"}, "Ok\n" + kA1},
      {"missing lines read as empty: the blank identifier",
       "DB_SEARCH_ID",
       {"1000000000000"},
       "Ok\n\nNo id\n\nCATEGORY = \n\n"},
      {"case-insensitive words, each item once",
       "DB_SEARCH",
       {"2", "name", "linedesc", "1", "TEA"},
       "Ok\n" + kA1 + kM1},
      {"any word of several", "DB_SEARCH", {"1", "NAME", "2", "mug", "spress"}, "Ok\n" + kM1Single + kB7Single},
      {"word longer than every value", "DB_SEARCH", {"1", "name", "1", "Green tea leaves"}, "Ok\n"},
      {"empty word", "DB_SEARCH", {"1", "name", "1", ""}, "Ok\n"},
      {"empty field list", "DB_SEARCH", {"0", "1", "tea"}, "Ok\n"},
      {"no words: a numeric field is never read", "DB_SEARCH", {"1", "price1", "0"}, "Ok\n"},
      {"end mark in the fields, words still read", "DB_SEARCH", {"2", end_mark, "name", "1", "mug"}, "Ok\n"},
      {"lines after the end mark are skipped", "DB_SEARCH", {"2", "name", end_mark, "1", "mug"}, "Ok\n" + kM1Single},
      {"a field named again in any case",
       "DB_SEARCH",
       {"4", "name", "NAME", "Name", "linedesc", "1", "leaves"},
       "Ok\n" + kA1},
      {"many words, one of them found",
       "DB_SEARCH",
       {"1", "linedesc", "4", "strongest", "tr", "xyz", "ONG"},
       "Ok\n" + kB7Single},
      {"words sharing beginnings and ends", "DB_SEARCH", {"1", "name", "3", "greex", "reen tex", "n te"}, "Ok\n" + kA1},
  };
  for (const SearchCase& c : cases) {
    ProcessResult run = run_shop_request({.body = catalogue_request(c.command, c.arguments), .cwd = dir.path()});
    EXPECT_EQ(run.out, answer_header() + crlf(c.expected)) << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
  }
  EXPECT_FALSE(file_exists(dir.file("db/error_log")));
}

TEST(CatalogueSearch, BadCountEndsTheRun) {
  const std::string message = "Internal Error: Bad number format. Please contact support@tradewell.example";
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("db"));
  write_items_table(dir.file("db/items.dbf"), kItems);
  const std::vector<std::vector<std::string>> requests = {
      {"DB_SEARCH_ID", "2x", "A1"},     {"DB_SEARCH_ID", "-1"}, {"DB_SEARCH_ID", "<THAT'S EOF>", "A1"},
      {"DB_SEARCH_ID", "1 2"},          {"DB_SEARCH_ID", "+"},  {"DB_SEARCH", "1", "name", "x", "tea"},
      {"DB_SEARCH", "0", "0x1", "tea"},
  };
  for (const std::vector<std::string>& request : requests) {
    std::filesystem::remove(dir.file("db/error_log"));
    ProcessResult run = run_shop_request(
        {.body = catalogue_request(request[0], {request.begin() + 1, request.end()}), .cwd = dir.path()});
    EXPECT_EQ(run.out, answer_header() + crlf(message + "\n")) << request[1];
    EXPECT_EQ(run.status, 0) << request[1];
    std::string log = read_file(dir.file("db/error_log"));
    EXPECT_EQ(log.substr(log.find(']') + 1), crlf(" unknown SEARCH " + message + "\n")) << request[1];
  }
}

TEST(CatalogueSearch, NumericSearchFieldIsFatal) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("db"));
  write_items_table(dir.file("db/items.dbf"), kItems);
  ProcessResult run =
      run_shop_request({.body = catalogue_request("DB_SEARCH", {"1", "price1", "1", "tea"}), .cwd = dir.path()});
  EXPECT_EQ(run.out, answer_header() + crlf("ASSERT: sGF: field price1 not of string type\n"));
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(read_file(dir.file("error.log")), crlf("ASSERT: sGF: field price1 not of string type\n\n"));
}

TEST(CatalogueSearch, TableWithoutRecords) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("db"));
  write_items_table(dir.file("db/items.dbf"), {});
  for (const std::string command : {"DB_SEARCH_ID", "DB_SEARCH"}) {
    ProcessResult run =
        run_shop_request({.body = catalogue_request(command, {"1", "name", "1", "tea"}), .cwd = dir.path()});
    EXPECT_EQ(run.out, answer_header() + crlf("Ok\n")) << command;
  }
}

}  // namespace
