// The catalogue listings over an "items.dbf" written by another dBASE
// implementation: item blocks, price columns, category order, two catalogues
// in one table, deleted items, and the refusals of all catalogue commands.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/program/catalogue_items.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/shop_runner.h"

namespace {

// Two catalogues; the "shop" categories interleave in record order; the only
// Cocoa item is deleted and has the largest prices of "shop".
const std::vector<Item> kItems = {
    {.database = "shop",
     .category = "Tea",
     .catalogid = "T1",
     .name = "Green tea",
     .prices = 2,
     .price = {9.95, 12.5},
     .linedesc = "Fine green tea",
     .htmldesc = "<b>tea</b>",
     .image = "tea.gif",
     .tax = 5},
    {.database = "shop", .category = "", .catalogid = "X1", .name = "Gift card"},
    {.database = "other",
     .category = "Tea",
     .catalogid = "O1",
     .name = "Other tea",
     .prices = 7,
     .price = {1, 2, 3, 4, 5}},
    {.database = "shop",
     .category = "Coffee",
     .catalogid = "C1",
     .name = "Espresso",
     .prices = 4,
     .price = {1, 2, 3, 4, 5},
     .target = "_top",
     .sound = "ding.wav"},
    {.database = "shop", .category = "Cocoa", .catalogid = "D1", .name = "Old cocoa", .prices = 6, .deleted = true},
    {.database = "shop", .category = "Tea", .catalogid = "T2", .name = "Black tea", .prices = 1, .price = {3.5}},
};

// One listing request with its expected answer.
struct ListingCase {
  const char* name;
  std::string command;
  std::vector<std::string> arguments;
  std::string expected;  // after the answer header, "\n" for CR LF
};

TEST(CatalogueListing, AnswersByRequest) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("db"));
  write_items_table(dir.file("db/items.dbf"), kItems);
  // Laid out as other programs do: header length 33 + 32 * fields, 0x1A after the records.
  std::string file = read_file(dir.file("db/items.dbf"));
  // Bytes 8 and 9 hold the header length little-endian; 16 fields give 33 + 512 = 545.
  ASSERT_EQ(static_cast<unsigned char>(file[8]) | static_cast<unsigned char>(file[9]) << 8, 33 + 32 * 16);
  ASSERT_EQ(file.back(), '\x1A');

  // T1's block is shared by the listings that show it; only its price line changes with the column
  // count.
  const std::string t1_head = "T1\nGreen tea\n";
  const std::string t1_tail = "LINE = Fine green tea\nDESC = <b>tea</b>\nIMAGE = tea.gif\nTAX =       5.00\n\n";
  // Price columns are the largest prices count among the live items listed: 4 for shop, from
  // Espresso, since the deleted Cocoa item's 6 is skipped, and 2 for its Tea category. Categories
  // come in order of first appearance and gather their items, so T2 follows T1 although Gift card
  // lies between them.
  const ListingCase cases[] = {
      {"all of a catalogue, price columns 4",
       "DB_GETITEMS",
       {"shop"},
       "Ok\nPRICECOLS  = 4\n\n"
       "[Tea]\n" +
           t1_head + "      9.95      12.50       0.00      0.00\n\n" + t1_tail +
           "T2\nBlack tea\n      3.50       0.00       0.00      0.00\n\n\n"
           "[]\nX1\nGift card\n      0.00       0.00       0.00      0.00\n\n\n"
           "[Coffee]\nC1\nEspresso\n      1.00       2.00       3.00      4.00\n\nTARGET = _top\nSOUND = ding.wav\n\n"},
      {"other catalogue, price columns 7 print five",
       "DB_GETITEMS",
       {"other"},
       "Ok\nPRICECOLS  = 7\n\n[Tea]\nO1\nOther tea\n      1.00       2.00       3.00      4.00\n      5.00\n\n\n"},
      {"trailing blank matches nothing", "DB_GETITEMS", {"shop "}, "Could not found any items in database shop \n"},
      {"names are case-sensitive", "DB_GETITEMS", {"Shop"}, "Could not found any items in database Shop\n"},
      {"no argument line", "DB_GETITEMS", {}, "Could not found any items in database \n"},
      {"category list", "DB_GETCATEGORYLIST", {"shop"}, "Ok\n4\n3\nTea\n\nCoffee\n"},
      {"category list of the other catalogue", "DB_GETCATEGORYLIST", {"other"}, "Ok\n7\n1\nTea\n"},
      {"category list, none", "DB_GETCATEGORYLIST", {"none"}, "Could not find any items in database none\n"},
      {"one category, price columns 2",
       "DB_GETCATEGORY",
       {"shop", "Tea"},
       "Ok\n[Tea]\n" + t1_head + "      9.95      12.50 \n" + t1_tail + "T2\nBlack tea\n      3.50       0.00 \n\n"},
      {"blank category, price columns 0", "DB_GETCATEGORY", {"shop", ""}, "Ok\n[]\nX1\nGift card\n\n\n"},
      {"category argument missing: blank", "DB_GETCATEGORY", {"shop"}, "Ok\n[]\nX1\nGift card\n\n\n"},
      {"deleted category",
       "DB_GETCATEGORY",
       {"shop", "Cocoa"},
       "Could not find any items in category Cocoa database shop\n"},
      {"category with a trailing blank",
       "DB_GETCATEGORY",
       {"shop", "Tea "},
       "Could not find any items in category Tea  database shop\n"},
  };
  for (const ListingCase& c : cases) {
    // shop runs once per case with the scratch directory as working directory, so db/ resolves
    // inside it.
    ProcessResult run = run_shop_request({.body = catalogue_request(c.command, c.arguments), .cwd = dir.path()});
    EXPECT_EQ(run.out, answer_header() + crlf(c.expected)) << c.name;
    EXPECT_EQ(run.status, 0) << c.name;
  }
  // No case, refusals included, writes an error log.
  EXPECT_FALSE(file_exists(dir.file("db/error_log")));
  EXPECT_EQ(read_file(dir.file("db/items.dbf")), file) << "the listings never write the table";
}

TEST(CatalogueListing, MissingFieldEndsTheRunAfterWhatWasPrinted) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("db"));
  write_items_table(dir.file("db/items.dbf"), {kItems[0]}, 15);  // no tax field
  // The run prints T1's block up to IMAGE, then an ASSERT line when it reaches tax, and still
  // exits with status 0.
  ProcessResult run =
      run_shop_request({.body = catalogue_request("DB_GETCATEGORY", {"shop", "Tea"}), .cwd = dir.path()});
  EXPECT_EQ(run.out, answer_header() + crlf("Ok\n[Tea]\nT1\nGreen tea\n      9.95      12.50 \nLINE = Fine green tea\n"
                                            "DESC = <b>tea</b>\nIMAGE = tea.gif\n"
                                            "ASSERT: Field 'tax' not found in db\\items\n"));
  EXPECT_EQ(run.status, 0);
}

// Puts `text` into the field that begins `offset` bytes into record `record`.
void patch_record(const std::string& path, int record, int offset, const std::string& text) {
  std::string file = read_file(path);
  // Header and record lengths are little-endian 16-bit values at bytes 8-9 and 10-11.
  const int header_length = static_cast<unsigned char>(file[8]) | static_cast<unsigned char>(file[9]) << 8;
  const int record_length = static_cast<unsigned char>(file[10]) | static_cast<unsigned char>(file[11]) << 8;
  // Overwrites exactly text.size() bytes at header + record * record length + offset, so the file
  // keeps its length.
  file.replace(static_cast<std::size_t>(header_length + record * record_length + offset), text.size(), text);
  write_file(path, file);
}

// The categories interleave in record order: a bad amount in the second
// category, met first, is never read, since the run ends in the first
// category, after its blocks up to the item with the bad tax.
TEST(CatalogueListing, BadAmountEndsTheListingAtItsBlock) {
  ScratchDir dir;
  std::filesystem::create_directory(dir.file("db"));
  const std::string table = dir.file("db/items.dbf");
  auto item = [](const char* category, const char* id) {
    return Item{.database = "shop", .category = category, .catalogid = id, .name = "Tea", .prices = 1, .price = {2}};
  };
  // Records T1, C1, T2, T3: the Coffee item with the bad price lies before T2 in the file, yet its
  // group is listed after the Tea group.
  write_items_table(table, {item("Tea", "T1"), item("Coffee", "C1"), item("Tea", "T2"), item("Tea", "T3")});
  patch_record(table, 1, items_field_offset("PRICE1"), "    bad   ");
  patch_record(table, 2, items_field_offset("TAX"), "  4x  ");
  ProcessResult run = run_shop_request({.body = catalogue_request("DB_GETITEMS", {"shop"}), .cwd = dir.path()});
  // The answer stops right after T2's price line: T2's tax fails, T3 is never printed, and the
  // Coffee group is never reached.
  EXPECT_EQ(run.out, answer_header() + crlf("Ok\nPRICECOLS  = 1\n\n[Tea]\nT1\nTea\n      2.00 \n\n"
                                            "T2\nTea\n      2.00 \nASSERT: xGF: bad numeric in field tax\n"));
  EXPECT_EQ(run.status, 0);
}

struct UnreadableCase {
  std::string command;
  // Compared with the log after its bracketed prefix.
  std::string log_line;  // tag and message
};

TEST(CatalogueCommands, UnreadableTableEndsWithStatusMinusOne) {
  const UnreadableCase cases[] = {
      {"DB_GETITEMS", "GETITEMSDB File 'db//items.dbf' is not readable.\n\n"},
      {"DB_GETCATEGORYLIST", "GETCATEGORYLIST File 'db/items.dbf' is not readable.\n\n"},
      {"DB_GETCATEGORY", "GETCATEGORYDB File 'db/items.dbf' is not readable.\n\n"},
      {"DB_SEARCH_ID", "SEARCHID Failed: file db/items.dbf is not readable\n"},
      {"DB_SEARCH", "SEARCH File 'db/items.dbf' is not readable.\n"},
  };
  for (const UnreadableCase& c : cases) {
    ScratchDir dir;
    // db/ exists but holds no items.dbf, fresh for each command.
    std::filesystem::create_directory(dir.file("db"));
    ProcessResult run =
        run_shop_request({.body = catalogue_request(c.command, {"shop", "1", "T1"}), .cwd = dir.path()});
    EXPECT_EQ(run.out, answer_header() + crlf("Could not read from file 'db/items.dbf'. Please check permissions.\n"))
        << c.command;
    // 255 is the status -1 of the test name, seen as an unsigned byte.
    EXPECT_EQ(run.status, 255) << c.command;
    std::string log = read_file(dir.file("db/error_log"));
    // The log is compared after its first ']'; what follows holds "unknown", the command's tag and
    // message, in CR LF form.
    EXPECT_EQ(log.substr(log.find(']') + 1), crlf(" unknown " + c.log_line)) << c.command;
  }
}

}  // namespace
