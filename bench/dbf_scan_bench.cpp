// Full-table scans against reading the same file once.
//
// Builds a 100,000-record table shaped like "user.dbf" in a scratch directory,
// then times, in one run and best of several rounds each: one large read of
// the whole file; a locate_record scan whose test reads no field; and a scan whose
// test compares the userid field (get_string) with an id that is not there, as a
// login did; the same comparison in place (string_equals), as a login does now;
// and the id field in place (int_equals) with a number that is not there, as
// the scans for a customer's or an order's rows did; then the scans that test
// the field where it lies in the read window (locate_string userid and
// locate_int id), as the lookups do now. Prints records per second and
// each scan's time as a multiple of the one large read.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "bench/results.h"
#include "dbf/fields.h"
#include "dbf/records.h"
#include "dbf/scan.h"
#include "dbf/table.h"
#include "os/file.h"
#include "os/process.h"

namespace {

constexpr int kRecords = 100000;
constexpr int kRounds = 15;

void build_table(const std::string& path) {
  auto table = dbf::create_table(path);
  dbf::add_field(table.get(), "id", 'N', 6, 0);
  dbf::add_field(table.get(), "userid", 'C', 20, 0);
  dbf::add_field(table.get(), "password", 'C', 20, 0);
  dbf::add_field(table.get(), "email", 'C', 60, 0);
  dbf::add_field(table.get(), "name", 'C', 60, 0);
  dbf::alloc_buffers(table.get());
  for (int i = 0; i < kRecords; ++i) {
    dbf::append_record(table.get());
    dbf::put_int(table.get(), "id", i);
    dbf::put_string(table.get(), "userid", "user" + std::to_string(i));
    dbf::put_string(table.get(), "password", "secret");
    dbf::put_string(table.get(), "email", "user" + std::to_string(i) + "@example.com");
    dbf::put_string(table.get(), "name", "Customer number " + std::to_string(i));
    dbf::write_record(table.get());
  }
  dbf::close_table(table.get());
}

double seconds_of(const std::function<void()>& work) {
  auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

std::size_t read_whole_file(const std::string& path) {
  std::FILE* file = os::open_file(path, "rb");
  std::vector<char> bytes(std::filesystem::file_size(path));
  std::size_t got = std::fread(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
  return got;
}

int scan(const std::string& path, const dbf::Predicate& accept) {
  auto table = dbf::open_table(path, dbf::kReadOnly);
  int visited = 0;
  auto counting = [&](dbf::Table* t) {
    ++visited;
    return accept(t);
  };
  if (dbf::record_count(table.get()) > 0) dbf::go_to_record(table.get(), 0);
  while (dbf::locate_record(table.get(), counting)) dbf::skip_records(table.get(), 1);
  dbf::close_table(table.get());
  return visited;
}

// A scan by locate_string or locate_int for a value no record holds; true
// when it ran to the end without finding one.
bool scan_in_window(const std::string& path, const std::function<int(dbf::Table*)>& locate) {
  auto table = dbf::open_table(path, dbf::kReadOnly);
  if (dbf::record_count(table.get()) > 0) dbf::go_to_record(table.get(), 0);
  const bool none = locate(table.get()) == 0 && dbf::record_number(table.get()) == kRecords - 1;
  dbf::close_table(table.get());
  return none;
}

}  // namespace

int main() {
  auto dir = std::filesystem::temp_directory_path() / ("dbf_scan_bench." + std::to_string(os::process_id()));
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "user.dbf").string();
  build_table(path);
  const auto file_bytes = std::filesystem::file_size(path);

  const dbf::Predicate no_field = [](dbf::Table*) { return false; };
  const dbf::Predicate login = [](dbf::Table* t) { return dbf::get_string(t, "userid") == "nobody"; };
  const dbf::Predicate login_in_place = [](dbf::Table* t) { return dbf::string_equals(t, "userid", "nobody"); };
  const dbf::Predicate id_in_place = [](dbf::Table* t) { return dbf::int_equals(t, "id", -1); };
  double best_read = 1e9, best_plain = 1e9, best_login = 1e9, best_login_in_place = 1e9, best_id_in_place = 1e9;
  double best_locate_string = 1e9, best_locate_int = 1e9;
  bool located_none = true;
  std::size_t read_bytes = 0;
  int visited_plain = 0, visited_login = 0, visited_login_in_place = 0, visited_id_in_place = 0;
  for (int round = 0; round < kRounds; ++round) {
    best_read = std::min(best_read, seconds_of([&] { read_bytes = read_whole_file(path); }));
    best_plain = std::min(best_plain, seconds_of([&] { visited_plain = scan(path, no_field); }));
    best_login = std::min(best_login, seconds_of([&] { visited_login = scan(path, login); }));
    best_login_in_place =
        std::min(best_login_in_place, seconds_of([&] { visited_login_in_place = scan(path, login_in_place); }));
    best_id_in_place = std::min(best_id_in_place, seconds_of([&] { visited_id_in_place = scan(path, id_in_place); }));
    best_locate_string = std::min(best_locate_string, seconds_of([&] {
                                    located_none &= scan_in_window(
                                        path, [](dbf::Table* t) { return dbf::locate_string(t, "userid", "nobody"); });
                                  }));
    best_locate_int = std::min(best_locate_int, seconds_of([&] {
                                 located_none &=
                                     scan_in_window(path, [](dbf::Table* t) { return dbf::locate_int(t, "id", -1); });
                               }));
  }
  std::filesystem::remove_all(dir);
  if (read_bytes != file_bytes || visited_plain != kRecords || visited_login != kRecords ||
      visited_login_in_place != kRecords || visited_id_in_place != kRecords || !located_none) {
    std::fprintf(stderr, "bench_dbf_scan: read %zu of %ju bytes, visited %d, %d, %d and %d of %d records\n", read_bytes,
                 static_cast<std::uintmax_t>(file_bytes), visited_plain, visited_login, visited_login_in_place,
                 visited_id_in_place, kRecords);
    return 1;
  }

  std::printf("dbf scan: %d records of 167 bytes, %ju bytes, best of %d rounds\n", kRecords,
              static_cast<std::uintmax_t>(file_bytes), kRounds);
  auto line = [&](const char* what, double seconds) {
    std::printf("  %-35s %8.2f ms  %12.0f records/s  %6.2f x one read\n", what, seconds * 1e3, kRecords / seconds,
                seconds / best_read);
    record_result("dbf_scan", what, seconds * 1e3, "ms");
  };
  line("one large read", best_read);
  line("locate_record, test reads none", best_plain);
  line("locate_record, get_string userid", best_login);
  line("locate_record, string_equals userid", best_login_in_place);
  line("locate_record, int_equals id", best_id_in_place);
  line("locate_string userid", best_locate_string);
  line("locate_int id", best_locate_int);
  return 0;
}
