#include "shop/crypt/work_file.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <optional>
#include <vector>

#include "os/file.h"
#include "os/file_claim.h"
#include "os/signal_cleanup.h"

namespace shop {

namespace {

// A work file of this run: its claim shows other runs that it is in use,
// and a signal that ends the run removes it.
struct LiveWorkFile {
  std::string name;
  os::FileClaim claim;
  int signal_record;
};

// Never destroyed: the exit handler below still needs it after static
// objects are gone.
std::vector<LiveWorkFile>& live_work_files() {
  static auto* files = new std::vector<LiveWorkFile>;
  return *files;
}

void overwrite_and_remove(const std::string& name) {
  if (std::FILE* file = os::open_file(name, "r+b")) {
    std::fseek(file, 0, SEEK_END);
    long size = std::ftell(file);
    std::rewind(file);
    static const char zeros[4096] = {};
    for (long left = size; left > 0; left -= static_cast<long>(sizeof zeros))
      if (std::fwrite(zeros, 1, std::min<long>(left, sizeof zeros), file) == 0) break;
    std::fclose(file);
  }
  os::remove_file(name);
}

void remove_live_work_file(const LiveWorkFile& file) {
  overwrite_and_remove(file.name);
  os::keep_on_signal(file.signal_record);
  os::release_claim(file.claim);
}

void remove_live_work_files() {
  for (const LiveWorkFile& file : live_work_files()) remove_live_work_file(file);
  live_work_files().clear();
}

// A work file that a run left behind when it was killed: no live run holds
// it. Its contents are overwritten and its name is freed.
bool reclaim_left_over(const std::string& name) {
  std::optional<os::FileClaim> claim = os::claim_left_over_file(name);
  if (!claim) return false;
  overwrite_and_remove(name);
  os::release_claim(*claim);
  return true;
}

// Creates and claims `name`; nothing when the name is taken by a live run's
// file or by something that is not a work file.
std::optional<os::FileClaim> claim_name(const std::string& name) {
  std::optional<os::FileClaim> claim = os::create_claimed_file(name, 0600);
  if (claim || errno != EEXIST) return claim;
  if (!reclaim_left_over(name)) {
    errno = EEXIST;
    return std::nullopt;
  }
  return os::create_claimed_file(name, 0600);  // EEXIST again when another run was quicker
}

}  // namespace

NewWorkFile create_work_file(std::string_view work_dir, bool text) {
  static const bool cleanup_registered = std::atexit(remove_live_work_files) == 0;
  (void)cleanup_registered;
  if (live_work_files().size() >= kMaxWorkFiles) {
    std::fputs("Out of temporary files\n", stderr);
    return {};
  }
  for (int number = 0; number < 100; ++number) {
    char name_part[32];
    std::snprintf(name_part, sizeof name_part, "%s.%c%02d", "pgptemp", '$', number);
    std::string name = std::string(work_dir) + name_part;
    std::optional<os::FileClaim> claim = claim_name(name);
    if (!claim && errno == EEXIST) continue;
    // The claim keeps other runs off the name, so the file can be opened
    // again as the stream the caller asked for.
    std::FILE* file = claim ? os::open_file(name, text ? "w+" : "w+b") : nullptr;
    if (!file) {
      if (claim) os::release_claim(*claim);
      return {std::nullopt, "Cannot create temporary file '" + name + "'\n"};
    }
    live_work_files().push_back({name, *claim, os::remove_on_signal(name, *claim)});
    return {WorkFile{name, file}, ""};
  }
  return {std::nullopt, "tempfile: cannot find unique name\n"};
}

void remove_work_file(const std::string& name) {
  auto& files = live_work_files();
  for (auto it = files.begin(); it != files.end(); ++it) {
    if (it->name == name) {
      LiveWorkFile file = *it;
      files.erase(it);
      remove_live_work_file(file);
      return;
    }
  }
}

}  // namespace shop
