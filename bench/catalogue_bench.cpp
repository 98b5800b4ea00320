// The catalogue listings and searches on 10,000 items in 100 categories.
//
// Builds "items.dbf" in a scratch directory (item i in category i % 100, so
// every category is spread over the whole table) and times, best of several
// rounds each, all in one run:
//   in-process: one full pass over the table that reads the catalogue field
//   of every record (the floor); the same pass followed by writing the
//   listing's answer as it stands (the floor of any listing of all items);
//   the same with the answer first copied into memory of its own (the floor
//   of a listing in another order than the table's, which must hold its
//   answer or its items: DB_GETITEMS is also printed as a multiple of both
//   of these); DB_GETCATEGORYLIST (the same pass, the categories found,
//   no block formatted); one pass that prints
//   every item block in record order; DB_GETITEMS
//   as shop runs it (one pass that formats each block into the text of its
//   category); DB_GETITEMS with
//   one scan of the table per category, as the listing was first laid out;
//   DB_SEARCH over two text fields with two words; DB_SEARCH with 20 x 20
//   and 200 x 200 field names and words (the names repeat the three
//   text fields, no word is found, so every item is read in full), which
//   should grow with the request, not with fields times words;
//   whole runs of bin/shop beside this program: DB_GETCATEGORYLIST (one pass,
//   a short answer), DB_GETITEMS and DB_SEARCH.
// Prints each time and its multiple of the floor, and checks that both
// DB_GETITEMS variants give the same bytes.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "bench/results.h"
#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/table.h"
#include "shop/catalogue/item_block.h"
#include "shop/catalogue/items_table.h"
#include "shop/catalogue/listings.h"
#include "shop/catalogue/search.h"
#include "shop/front/reply.h"
#include "shop/front/request.h"
#include "tests/support/items_layout.h"

extern char** environ;

namespace {

constexpr int kItems = 10000;
constexpr int kCategories = 100;
// The floors and the listings take a few milliseconds: many rounds, so that
// the best of them is one that the machine's other work left alone.
constexpr int kInProcessRounds = 40;
constexpr int kSlowRounds = 3;  // the layout with one scan per category
constexpr int kWholeRunRounds = 20;
const std::string kCatalogue = "bench";

std::FILE* report = stdout;

void build_table(const std::string& path) {
  auto table = dbf::create_table(path);
  for (const ItemsField& field : kItemsLayout)
    dbf::add_field(table.get(), field.name, field.type, field.length, field.decimals);
  dbf::alloc_buffers(table.get());
  const char* kinds[] = {"tea", "coffee", "cocoa", "cup", "pot", "gift", "biscuit"};
  for (int i = 0; i < kItems; ++i) {
    dbf::append_record(table.get());
    const std::string number = std::to_string(i);
    dbf::put_string(table.get(), "database", kCatalogue);
    dbf::put_string(table.get(), "category", "Category " + std::to_string(i % kCategories));
    dbf::put_string(table.get(), "catalogid", "ID" + number);
    dbf::put_string(table.get(), "name",
                    std::string("Item ") + number + " " + kinds[i % 7] + (i % 97 == 0 ? " rare" : ""));
    dbf::put_int(table.get(), "prices", 1 + i % 5);
    for (int p = 1; p <= 5; ++p)
      dbf::put_text(table.get(), "price" + std::to_string(p), std::to_string(p + i % 50) + ".95");
    dbf::put_string(table.get(), "linedesc",
                    "A fine " + std::string(kinds[i % 7]) + " for every day, item number " + number);
    dbf::put_string(table.get(), "htmldesc", "<p>Description of item " + number + "</p>");
    dbf::put_string(table.get(), "image", "img/item" + number + ".jpg");
    dbf::put_text(table.get(), "tax", i % 3 == 0 ? "7.00" : "0");
    dbf::write_record(table.get());
  }
  dbf::close_table(table.get());
}

dbf::Predicate in_catalogue() {
  return [](dbf::Table* item) { return dbf::get_string(item, "database") == kCatalogue; };
}

void one_pass(const std::string& dir) {
  auto table = dbf::open_table_in(dir, "items", dbf::kReadOnly);
  shop::for_each_item(table.get(), in_catalogue(), [](dbf::Table*) {});
  dbf::close_table(table.get());
}

// The least a listing of every item costs: the same pass, and the listing's
// own answer written out as it stands.
void pass_and_write(const std::string& dir, const std::string& answer) {
  one_pass(dir);
  std::fwrite(answer.data(), 1, answer.size(), stdout);
}

// The least a listing costs that prints in another order than the table's
// (categories): it holds its answer, or its items, in memory before writing.
// The same pass, the answer copied into memory of its own, then written.
void pass_assemble_and_write(const std::string& dir, const std::string& answer) {
  one_pass(dir);
  std::unique_ptr<char[]> assembled(new char[answer.size()]);
  std::memcpy(assembled.get(), answer.data(), answer.size());
  std::fwrite(assembled.get(), 1, answer.size(), stdout);
}

void print_all_blocks(const std::string& dir) {
  auto table = dbf::open_table_in(dir, "items", dbf::kReadOnly);
  shop::CoveredItems items = shop::collect_items(table.get(), in_catalogue());
  shop::StreamReply reply(stdout);
  shop::print_item_blocks(table.get(), items.records, 5, false, reply);
  dbf::close_table(table.get());
}

// DB_GETITEMS as first laid out: a pass for the categories, then one scan of
// the whole table per category.
void getitems_per_category(const std::string& dir) {
  auto table = dbf::open_table_in(dir, "items", dbf::kReadOnly);
  shop::PriceColumns price_columns;
  std::vector<std::string> categories;
  shop::for_each_item(table.get(), in_catalogue(), [&](dbf::Table* item) {
    price_columns.widen(item);
    std::string category = dbf::get_string(item, "category");
    if (std::find(categories.begin(), categories.end(), category) == categories.end()) categories.push_back(category);
  });
  std::printf("Ok\nPRICECOLS  = %d\n\n", price_columns.count());
  for (const std::string& category : categories) {
    std::printf("[%s]\n", category.c_str());
    auto in_category = [&](dbf::Table* item) {
      return dbf::get_string(item, "database") == kCatalogue && dbf::get_string(item, "category") == category;
    };
    shop::StreamReply reply(stdout);
    shop::for_each_item(table.get(), in_category,
                        [&](dbf::Table* item) { shop::print_item_block(item, price_columns.count(), false, reply); });
  }
  dbf::close_table(table.get());
}

// A command as the front end runs it: arguments from standard input, answer
// to standard output.
void run_command(void (*command)(shop::Request&, shop::Reply&), const std::string& dir) {
  shop::Request request(dir, stdin);
  shop::StreamReply reply(stdout);
  command(request, reply);
}

// Runs a command handler in this process: arguments from `request`, answer
// into `answer`.
void run_in_process(const std::function<void()>& handler, const std::string& request, const std::string& answer) {
  if (!std::freopen(request.c_str(), "r", stdin) || !std::freopen(answer.c_str(), "w", stdout)) std::abort();
  handler();
  std::fflush(stdout);
}

// One whole run of shop on the request body in `request`, answer discarded.
void whole_run(const std::string& shop, const std::string& request) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, request.c_str(), O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  std::string method = "REQUEST_METHOD=POST";
  std::string asan = "ASAN_OPTIONS=detect_leaks=0";
  char* argv[] = {const_cast<char*>(shop.c_str()), nullptr};
  char* envp[] = {method.data(), asan.data(), nullptr};
  pid_t child;
  int status = 0;
  if (posix_spawn(&child, shop.c_str(), &actions, nullptr, argv, envp) != 0 || waitpid(child, &status, 0) != child ||
      status != 0)
    std::abort();
  posix_spawn_file_actions_destroy(&actions);
}

// One figure of the table: the best of `rounds` timings of `work`.
struct Row {
  std::string what;
  int rounds;
  std::function<void()> work;
  double seconds = 1e30;
};

// Times every row, one round of each row after the other, so that a slow
// spell of the machine falls on all of them alike and the ratios within one
// run hold.
void time_interleaved(std::vector<Row>& rows) {
  int most_rounds = 0;
  for (const Row& row : rows) most_rounds = std::max(most_rounds, row.rounds);
  for (int round = 0; round < most_rounds; ++round) {
    for (Row& row : rows) {
      if (round >= row.rounds) continue;
      auto start = std::chrono::steady_clock::now();
      row.work();
      row.seconds =
          std::min(row.seconds, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
  }
}

// DB_SEARCH arguments: `count` field names (name, linedesc, htmldesc over and
// over) and `count` words that no item holds.
std::string search_arguments_of(int count) {
  const char* fields[] = {"name", "linedesc", "htmldesc"};
  std::string text = std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) text += std::string(fields[i % 3]) + "\n";
  text += std::to_string(count) + "\n";
  for (int i = 0; i < count; ++i) text += "qz" + std::to_string(i * 7919) + "x\n";
  return text;
}

void write_text(const std::string& path, const std::string& text) {
  std::FILE* file = std::fopen(path.c_str(), "w");
  std::fputs(text.c_str(), file);
  std::fclose(file);
}

std::string read_text(const std::string& path) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  std::string text;
  char buffer[65536];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) text.append(buffer, got);
  std::fclose(file);
  return text;
}

}  // namespace

int main(int, char** argv) {
  report = fdopen(dup(1), "w");
  const std::filesystem::path bin = std::filesystem::absolute(argv[0]).parent_path();
  const std::filesystem::path root =
      std::filesystem::temp_directory_path() / ("catalogue_bench." + std::to_string(getpid()));
  std::filesystem::create_directories(root / "db");
  const std::string dir = (root / "db").string() + "/";
  build_table(dir + "items.dbf");

  const std::string listing_arguments = (root / "listing").string();
  const std::string search_arguments = (root / "search").string();
  write_text(listing_arguments, kCatalogue + "\n");
  write_text(search_arguments, "2\nname\nlinedesc\n2\nrare\nnowhere\n");
  const std::string header = "x\ny\n" + dir + "\n";
  const std::string listing_run = (root / "getitems").string();
  const std::string list_run = (root / "categorylist").string();
  const std::string search_run = (root / "search_run").string();
  write_text(listing_run, header + "DB_GETITEMS\n" + kCatalogue + "\n");
  write_text(list_run, header + "DB_GETCATEGORYLIST\n" + kCatalogue + "\n");
  write_text(search_run, header + "DB_SEARCH\n" + read_text(search_arguments));

  const std::string one_pass_answer = (root / "one_pass.txt").string();
  const std::string per_category_answer = (root / "per_category.txt").string();
  run_in_process([&] { run_command(shop::cmd_db_getitems, dir); }, listing_arguments, one_pass_answer);
  run_in_process([&] { getitems_per_category(dir); }, listing_arguments, per_category_answer);
  const bool same = read_text(one_pass_answer) == read_text(per_category_answer);
  const std::string null_device = "/dev/null";
  const std::string listing_answer = read_text(one_pass_answer);

  auto in_process = [&](const std::function<void()>& handler, const std::string& arguments) {
    return [&handler, &arguments, &null_device] { run_in_process(handler, arguments, null_device); };
  };
  const std::function<void()> pass = [&] { one_pass(dir); };
  const std::function<void()> pass_writing = [&] { pass_and_write(dir, listing_answer); };
  const std::function<void()> pass_assembling = [&] { pass_assemble_and_write(dir, listing_answer); };
  const std::function<void()> all_blocks = [&] { print_all_blocks(dir); };
  const std::function<void()> category_list = [&] { run_command(shop::cmd_db_getcategorylist, dir); };
  const std::function<void()> getitems = [&] { run_command(shop::cmd_db_getitems, dir); };
  const std::function<void()> per_category = [&] { getitems_per_category(dir); };
  const std::function<void()> search = [&] { run_command(shop::cmd_db_search, dir); };
  std::vector<Row> rows = {
      {"in-process: one pass over the table (floor)", kInProcessRounds, pass},
      {"in-process: one pass, then the listing written", kInProcessRounds, in_process(pass_writing, listing_arguments)},
      {"in-process: one pass, the listing assembled, written", kInProcessRounds,
       in_process(pass_assembling, listing_arguments)},
      {"in-process: DB_GETCATEGORYLIST, one pass", kInProcessRounds, in_process(category_list, listing_arguments)},
      {"in-process: one pass printing every block", kInProcessRounds, in_process(all_blocks, listing_arguments)},
      {"in-process: DB_GETITEMS, one pass", kInProcessRounds, in_process(getitems, listing_arguments)},
      {"in-process: DB_GETITEMS, one scan per category", kSlowRounds, in_process(per_category, listing_arguments)},
      {"in-process: DB_SEARCH, 2 fields x 2 words", kInProcessRounds, in_process(search, search_arguments)},
  };
  std::vector<std::string> many_arguments;
  for (int count : {20, 200}) {
    many_arguments.push_back((root / ("search_" + std::to_string(count))).string());
    write_text(many_arguments.back(), search_arguments_of(count));
  }
  rows.push_back({"in-process: DB_SEARCH, 20 fields x 20 words", 3, in_process(search, many_arguments[0])});
  rows.push_back({"in-process: DB_SEARCH, 200 fields x 200 words", 1, in_process(search, many_arguments[1])});
  const std::string shop = (bin / "shop").string();
  for (const auto& [what, request] :
       {std::pair{"whole run: DB_GETCATEGORYLIST", &list_run}, std::pair{"whole run: DB_GETITEMS", &listing_run},
        std::pair{"whole run: DB_SEARCH, 2 fields x 2 words", &search_run}})
    rows.push_back({what, kWholeRunRounds, [&shop, request] { whole_run(shop, *request); }});
  time_interleaved(rows);
  const double floor = rows[0].seconds;

  std::fprintf(report, "catalogue of %d items in %d categories, %.1f MB; best of %d (in-process) and %d (runs)\n",
               kItems, kCategories, std::filesystem::file_size(dir + "items.dbf") / 1e6, kInProcessRounds,
               kWholeRunRounds);
  std::fprintf(report, "%-50s %9s %8s\n", "", "ms", "x floor");
  for (const Row& row : rows) {
    std::fprintf(report, "%-50s %9.2f %8.2f\n", row.what.c_str(), row.seconds * 1e3, row.seconds / floor);
    record_result("catalogue", row.what, row.seconds * 1e3, "ms");
  }
  const double written = rows[1].seconds;
  const double assembled = rows[2].seconds;
  const double listing = rows[5].seconds;
  std::fprintf(report,
               "DB_GETITEMS, one pass: %.2f x the pass that writes the same bytes, %.2f x the pass that "
               "assembles them first\n",
               listing / written, listing / assembled);
  record_result("catalogue", "DB_GETITEMS over the pass that writes the same bytes", listing / written, "x");
  record_result("catalogue", "DB_GETITEMS over the pass that assembles the same bytes", listing / assembled, "x");
  std::fprintf(report, "DB_GETITEMS answers of both ways are %s\n", same ? "identical" : "DIFFERENT");
  std::fclose(report);
  std::filesystem::remove_all(root);
  return same ? 0 : 1;
}
