/*
 * Writes, removes and replays the undo journal of a database directory. A change collects
 * KeptBytes with `keep`; `write_undo_journal` encodes them and puts the file in place through a
 * temporary name, and `remove_undo_journal` deletes it once the change stands. At start,
 * `undo_unfinished_change` reads any leftover journal, decodes it strictly, writes every kept
 * range back into its table, syncs each table and only then removes the journal.
 */
#include "shop/shopdb/undo_journal.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>

#include "base/fatal.h"
#include "base/paths.h"
#include "os/durable.h"
#include "os/file.h"
#include "os/file_replacement.h"
#include "shop/common/log.h"
#include "shop/shopdb/database.h"
#include "shop/shopdb/layout.h"

namespace shop {

namespace {

// The journal: the magic line, the number of entries (u32), each entry as
// the length of the table's file name (u8), the name, the offset (u64), the
// length of the bytes (u32) and the bytes, then the end line. Integers are
// little-endian.
constexpr std::string_view kJournal = "undo";
// A partly written journal exists only under this name, which the startup removes unread.
constexpr std::string_view kTemporaryJournal = "~undo";
constexpr std::string_view kMagic = "Tradewell undo journal 1\n";
constexpr std::string_view kEnd = "end of journal\n";
// An entry whose length exceeds this makes the whole journal read as damaged.
constexpr std::uint32_t kLongestKept = 65536;  // more than a header or any record

void put(std::string& out, std::uint64_t value, int bytes) {
  // Byte i holds bits 8i to 8i+7: 0x0102 put as 2 bytes gives 02 then 01.
  for (int i = 0; i < bytes; ++i) out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::string encode(const UndoJournal& journal) {
  std::string out(kMagic);
  put(out, journal.kept.size(), 4);
  for (const KeptBytes& entry : journal.kept) {
    // One length byte per name, read back by decode's number(1).
    put(out, entry.table_file.size(), 1);
    out += entry.table_file;
    put(out, static_cast<std::uint64_t>(entry.stored.offset), 8);
    put(out, entry.stored.bytes.size(), 4);
    out += entry.stored.bytes;
  }
  out += kEnd;
  return out;
}

// Reads the journal's bytes from the front; every read fails once one did.
class Reader {
 public:
  explicit Reader(std::string_view bytes) : rest_(bytes) {}

  // A take that is too long consumes nothing and leaves rest_ as it was.
  std::optional<std::string_view> take(std::size_t size) {
    if (size > rest_.size()) return std::nullopt;
    std::string_view taken = rest_.substr(0, size);
    rest_.remove_prefix(size);
    return taken;
  }
  std::optional<std::uint64_t> number(int bytes) {
    std::optional<std::string_view> taken = take(static_cast<std::size_t>(bytes));
    if (!taken) return std::nullopt;
    std::uint64_t value = 0;
    // Rebuilds from the last byte back, so bytes 02 01 give 0x0102 again.
    for (int i = bytes - 1; i >= 0; --i) value = value << 8 | static_cast<unsigned char>((*taken)[i]);
    return value;
  }
  bool at_end() const { return rest_.empty(); }

 private:
  std::string_view rest_;
};

bool is_shop_table(std::string_view name) {
  return std::any_of(shop_tables().begin(), shop_tables().end(),
                     [&](const TableLayout& layout) { return layout.file_name == name; });
}

std::optional<UndoJournal> decode(std::string_view bytes) {
  Reader reader(bytes);
  // A file shorter than the magic line yields nullopt, which compares unequal and is refused.
  if (reader.take(kMagic.size()) != kMagic) return std::nullopt;
  const std::optional<std::uint64_t> count = reader.number(4);
  if (!count) return std::nullopt;
  UndoJournal journal;
  for (std::uint64_t i = 0; i < *count; ++i) {
    const std::optional<std::uint64_t> name_length = reader.number(1);
    const std::optional<std::string_view> name = name_length ? reader.take(*name_length) : std::nullopt;
    const std::optional<std::uint64_t> offset = reader.number(8);
    const std::optional<std::uint64_t> length = reader.number(4);
    // Every field is checked before any bytes are kept: a missing name length leaves the name
    // empty, the name must be one of shop_tables(), the offset must fit a signed 32-bit value and
    // the length must stay within kLongestKept.
    if (!name || !is_shop_table(*name) || !offset || *offset > INT32_MAX || !length || *length > kLongestKept)
      return std::nullopt;
    const std::optional<std::string_view> kept = reader.take(*length);
    if (!kept) return std::nullopt;
    journal.kept.push_back({std::string(*name), {static_cast<long long>(*offset), std::string(*kept)}});
  }
  // Bytes after the end line also count as damage, so only a journal read to its last byte is
  // replayed.
  if (reader.take(kEnd.size()) != kEnd || !reader.at_end()) return std::nullopt;
  return journal;
}

// The journal's bytes, or nothing when there is none. A journal that is there
// but cannot be read must not be passed over.
std::optional<std::string> read_whole(const std::string& path) {
  std::unique_ptr<std::FILE, CloseFile> file(os::open_file(path, "rb"));
  // A failed open with no file present means there is no journal; a failed open of a file that
  // exists is fatal rather than passed over.
  if (!file && !os::file_exists(path)) return std::nullopt;
  if (!file) fatalf("Couldn't create/open file %s with mode %s", path.c_str(), "rb");
  std::string bytes;
  char chunk[8192];
  std::size_t got;
  while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) bytes.append(chunk, got);
  if (std::ferror(file.get())) fatalf("Couldn't create/open file %s with mode %s", path.c_str(), "rb");
  return bytes;
}

// Writes the kept bytes back, and brings each table to the disk.
void put_back(const std::string& database_dir, const UndoJournal& journal) {
  // Each table file is opened once and kept open for all its entries; the map closes them on
  // return, after the syncs.
  std::map<std::string, std::unique_ptr<std::FILE, CloseFile>> tables;
  for (const KeptBytes& entry : journal.kept) {
    auto& table = tables[entry.table_file];
    const std::string path = base::join_path(database_dir, entry.table_file);
    if (!table) table.reset(os::open_file(path, "r+b"));
    if (!table) fatalf("Couldn't create/open file %s with mode %s", path.c_str(), "r+b");
    // Entries are written in journal order, so where two ranges overlap the later entry's bytes
    // remain.
    check(std::fseek(table.get(), entry.stored.offset, SEEK_SET) == 0 &&
              std::fwrite(entry.stored.bytes.data(), 1, entry.stored.bytes.size(), table.get()) ==
                  entry.stored.bytes.size(),
          "Record write error");
  }
  // Every table is synced before the caller removes the journal, so the journal disappears only
  // after the old bytes are on the disk.
  for (auto& [name, table] : tables) check(os::sync_file(table.get()), "Record write error");
}

}  // namespace

void keep(UndoJournal& journal, std::string_view table_file, dbf::StoredBytes stored) {
  journal.kept.push_back({std::string(table_file), std::move(stored)});
}

void write_undo_journal(const std::string& database_dir, const UndoJournal& journal) {
  const std::string temporary = base::join_path(database_dir, kTemporaryJournal);
  std::unique_ptr<std::FILE, CloseFile> file(os::open_file(temporary, "wb"));
  if (!file) fatalf("Couldn't create/open file %s with mode %s", temporary.c_str(), "w+b");
  const std::string bytes = encode(journal);
  // The fclose result is checked too, since buffered bytes may fail to reach the file only then;
  // release hands the handle to fclose so the deleter does not close it again.
  check(std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() && std::fclose(file.release()) == 0,
        "Journal write error");
  check(os::put_in_place(database_dir, std::string(kTemporaryJournal), std::string(kJournal)), "Journal write error");
}

void remove_undo_journal(const std::string& database_dir) {
  check(os::remove_file(base::join_path(database_dir, kJournal)) && os::sync_directory(database_dir),
        "Journal write error");
}

void undo_unfinished_change(const std::string& database_dir) {
  os::remove_file(base::join_path(database_dir, kTemporaryJournal));
  const std::string path = base::join_path(database_dir, kJournal);
  const std::optional<std::string> bytes = read_whole(path);
  if (!bytes) return;
  const std::optional<UndoJournal> journal = decode(*bytes);
  if (!journal) fatalf("Journal %s is damaged", path.c_str());
  put_back(database_dir, *journal);
  remove_undo_journal(database_dir);
  log_error("INTERNAL", "A change that was cut short was undone from '%s'.", path.c_str());
}

}  // namespace shop
