/*
 * Makes a uniquely named directory with mkdtemp and removes it recursively when the object goes;
 * the file helpers read and write whole files in binary mode.
 */
#include "tests/support/scratch_dir.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>

ScratchDir::ScratchDir(const std::string& parent) {
  std::filesystem::path base = parent.empty() ? std::filesystem::temp_directory_path() : std::filesystem::path(parent);
  std::string pattern = (base / "tradewell-test-XXXXXX").string();
  // mkdtemp rewrites the XXXXXX in place; on failure path_ is left empty and the destructor
  // removes nothing.
  path_ = mkdtemp(pattern.data()) ? pattern : std::string();
}

ScratchDir::~ScratchDir() {
  std::error_code ignored;
  // The error_code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
}

std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_file(const std::string& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

bool file_exists(const std::string& path) { return std::filesystem::exists(path); }
