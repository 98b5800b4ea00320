#include "shop/crypt/work_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "shop/port/file.h"
#include "shop/port/process.h"

namespace pgp {
namespace {

// Never destroyed: the exit handler below still needs it after static
// objects are gone.
std::vector<std::string>& live_work_files() {
  static auto* names = new std::vector<std::string>;
  return *names;
}

void overwrite_and_remove(const std::string& name) {
  if (std::FILE* file = port::open_file(name, "r+b")) {
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::rewind(file);
    static const char zeros[4096] = {};
    for (long left = size; left > 0; left -= static_cast<long>(sizeof zeros))
      if (std::fwrite(zeros, 1, std::min<long>(left, sizeof zeros), file) == 0) break;
    std::fclose(file);
  }
  port::remove_file(name);
}

void remove_live_work_files() {
  for (const std::string& name : live_work_files()) overwrite_and_remove(name);
  live_work_files().clear();
}

[[noreturn]] void give_up() { port::end_process(0); }

}  // namespace

WorkFile create_work_file(std::string_view work_dir, bool text) {
  static const bool cleanup_registered = std::atexit(remove_live_work_files) == 0;
  (void)cleanup_registered;
  if (live_work_files().size() >= kMaxWorkFiles) {
    std::fputs("Out of temporary files\n", stderr);
    give_up();
  }
  for (int number = 0; number < 100; ++number) {
    char name_part[32];
    std::snprintf(name_part, sizeof name_part, "%s.%c%02d", "pgptemp", '$', number);
    std::string name = std::string(work_dir) + name_part;
    std::FILE* file = port::open_file(name, text ? "w+x" : "w+bx", 0600);
    if (file) {
      live_work_files().push_back(name);
      return {name, file};
    }
    if (errno != EEXIST) {
      std::printf("Cannot create temporary file '%s'\n", name.c_str());
      give_up();
    }
  }
  std::printf("tempfile: cannot find unique name\n");
  give_up();
}

void remove_work_file(const std::string& name) {
  auto& names = live_work_files();
  for (auto it = names.begin(); it != names.end(); ++it) {
    if (*it == name) {
      names.erase(it);
      overwrite_and_remove(name);
      return;
    }
  }
}

}  // namespace pgp
