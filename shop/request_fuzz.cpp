// Fuzz target: a request from the command line on, through the command
// table, against a database directory of the target's own that starts each
// input with no shop tables and a small catalogue. The bytes are the lines a
// request holds after the database directory: the command line, then its
// arguments; the reply is dropped.
// The two commands that reach the network, MAIL and VALIDATE_CYBERCASH, are
// left out (their parsers have targets of their own); so are the first three
// request lines, which name the directory.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/table.h"
#include "fuzz/harness.h"
#include "os/file.h"
#include "shop/command_table.h"
#include "shop/common/log.h"
#include "shop/front/dispatch.h"
#include "shop/front/run.h"
#include "tests/support/items_layout.h"

namespace shop {

namespace {

struct CatalogueItem {
  const char* category;
  const char* catalogid;
  const char* name;
  int prices;
  const char* price1;
  bool deleted;
};

// The merchant's layout of items.dbf, with a few items.
void write_catalogue(const std::string& database_dir) {
  dbf::TablePtr table = dbf::create_table_in(database_dir, "items");
  for (const ItemsField& field : kItemsLayout)
    dbf::add_field(table.get(), field.name, field.type, field.length, field.decimals);
  dbf::alloc_buffers(table.get());
  const CatalogueItem items[] = {{"Tea", "T1", "Green tea", 1, "3.50", false},
                                 {"Tea", "T2", "Black tea", 2, "4.25", false},
                                 {"Coffee", "C1", "Arabica beans", 1, "12.00", true},
                                 {"Coffee", "C2", "Robusta beans", 1, "9.90", false}};
  for (const CatalogueItem& item : items) {
    dbf::append_record(table.get());
    dbf::put_string(table.get(), "database", "shop");
    dbf::put_string(table.get(), "category", item.category);
    dbf::put_string(table.get(), "catalogid", item.catalogid);
    dbf::put_string(table.get(), "name", item.name);
    dbf::put_int(table.get(), "prices", item.prices);
    dbf::put_text(table.get(), "price1", item.price1);
    dbf::put_string(table.get(), "linedesc", item.name);
    dbf::write_record(table.get());
    if (item.deleted) dbf::delete_record(table.get());
  }
  dbf::close_table(table.get());
}

std::string read_whole(const std::string& path) {
  std::string bytes;
  if (std::FILE* file = os::open_file(path, "rb")) {
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;) bytes.append(buffer, n);
    std::fclose(file);
  }
  return bytes;
}

struct Setup {
  std::string database_dir;
  std::string catalogue;
  std::vector<CommandEntry> commands;
};

const Setup& setup() {
  static const Setup ready = [] {
    Setup s;
    s.database_dir = scratch_directory() + "db/";
    std::filesystem::create_directory(s.database_dir);
    run_once([&] { write_catalogue(s.database_dir); });
    s.catalogue = read_whole(s.database_dir + "items.dbf");
    if (s.catalogue.empty()) std::abort();
    for (const CommandEntry& entry : command_table())
      if (std::strcmp(entry.name, "MAIL") != 0 && std::strcmp(entry.name, "VALIDATE_CYBERCASH") != 0)
        s.commands.push_back(entry);
    return s;
  }();
  return ready;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  start_fuzzing();
  const Setup& s = setup();
  empty_directory(s.database_dir);
  if (std::FILE* file = os::open_file(s.database_dir + "items.dbf", "wb")) {
    std::fwrite(s.catalogue.data(), 1, s.catalogue.size(), file);
    std::fclose(file);
  }
  Request request(s.database_dir, std::string_view(reinterpret_cast<const char*>(data), size));
  TextReply reply;
  run_once([&] {
    std::string command;
    request.next_arg(command, kCommandMaxChars);
    set_log_names(s.database_dir);
    dispatch(s.commands, command, request, reply);
  });
  clear_log_names();
  return 0;
}

}  // namespace shop
