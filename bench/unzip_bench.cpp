// Unpacking with unzip.so (through Extract, as the wizard does) against
// Info-ZIP's `unzip -o -q` on the same archives, side by side in one run.
//
// Archives: data.tw beside this program, and one made here of 2,000 files in
// 20 directories, each half random bytes and half text (about 50 MB packed,
// 100 MB unpacked). Each round unpacks into a fresh directory; the best of
// kRounds rounds counts for each side (the unzip side includes starting the
// program, as an installer that ran it would). Prints the times and
// unzip.so's time as a multiple of unzip's, and records the figures of each
// archive as printed (bench/results.h).
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>

#include "bench/results.h"
#include "installer/package/extract.h"

namespace {

constexpr int kRounds = 5;
constexpr int kDirectories = 20;
constexpr int kFilesPerDirectory = 100;
constexpr std::size_t kHalfFileBytes = 25000;

namespace fs = std::filesystem;

std::string program_directory() {
  std::error_code error;
  return fs::read_symlink("/proc/self/exe", error).parent_path().string();
}

void make_many_files_archive(const fs::path& scratch, const fs::path& archive) {
  std::mt19937 random(42);
  const fs::path tree = scratch / "tree";
  for (int d = 0; d < kDirectories; ++d) {
    fs::create_directories(tree / std::to_string(d));
    for (int f = 0; f < kFilesPerDirectory; ++f) {
      std::ofstream out(tree / std::to_string(d) / (std::to_string(f) + ".dat"), std::ios::binary);
      std::string bytes(kHalfFileBytes, '\0');
      for (char& c : bytes) c = static_cast<char>(random());
      out << bytes;
      for (std::size_t written = 0; written < kHalfFileBytes; written += 40)
        out << "line " << written << " of file " << d << "/" << f << "\n";
    }
  }
  const std::string command = "cd '" + tree.string() + "' && zip -q -r '" + archive.string() + "' .";
  if (std::system(command.c_str()) != 0) std::fprintf(stderr, "zip failed\n");
}

double best_seconds(const std::function<bool(const fs::path&)>& unpack, const fs::path& scratch) {
  double best = 1e9;
  for (int round = 0; round < kRounds; ++round) {
    const fs::path target = scratch / ("round" + std::to_string(round));
    fs::remove_all(target);
    fs::create_directories(target);
    auto start = std::chrono::steady_clock::now();
    bool ok = unpack(target);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    fs::remove_all(target);
    if (!ok) {
      std::fprintf(stderr, "unpacking failed\n");
      return -1;
    }
    best = std::min(best, seconds);
  }
  return best;
}

void compare(const char* label, const fs::path& archive, const fs::path& scratch) {
  double ours = best_seconds(
      [&](const fs::path& target) {
        installer::PackageArchive zip;
        return installer::extract_package(zip, archive.string(), target.string()).result == 0;
      },
      scratch);
  double theirs = best_seconds(
      [&](const fs::path& target) {
        const std::string command = "unzip -o -q '" + archive.string() + "' -d '" + target.string() + "'";
        return std::system(command.c_str()) == 0;
      },
      scratch);
  const double megabytes = static_cast<double>(fs::file_size(archive)) / 1e6;
  std::printf("%-22s %6.1f MB  unzip.so %8.3f s  unzip -o -q %8.3f s  ratio %.2f\n", label, megabytes, ours, theirs,
              ours / theirs);
  const std::string what = label;
  record_result("unzip", what + " packed size", megabytes, 1, "MB");
  record_result("unzip", what + " unzip.so", ours, 3, "s");
  record_result("unzip", what + " unzip -o -q", theirs, 3, "s");
  record_result("unzip", what + " unzip.so over unzip -o -q", ours / theirs, 2, "x");
}

}  // namespace

int main() {
  char pattern[] = "/tmp/unzip-bench-XXXXXX";
  if (!mkdtemp(pattern)) return 1;
  const fs::path scratch = pattern;
  const fs::path data_tw = fs::path(program_directory()) / "data.tw";
  std::printf("best of %d rounds each; ratio = unzip.so time / unzip time\n", kRounds);
  if (fs::exists(data_tw))
    compare("data.tw", data_tw, scratch);
  else
    std::printf("data.tw not found beside the program\n");
  const fs::path many = scratch / "many.zip";
  make_many_files_archive(scratch, many);
  compare("2,000 files", many, scratch);
  fs::remove_all(scratch);
  return 0;
}
