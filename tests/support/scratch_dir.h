// A fresh directory for one test, removed with everything in it afterwards;
// in the system's temporary directory unless `parent` names another.
#pragma once
#include <string>

class ScratchDir {
 public:
  explicit ScratchDir(const std::string& parent = "");
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;

  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::string read_file(const std::string& path);  // empty if missing
void write_file(const std::string& path, const std::string& bytes);
bool file_exists(const std::string& path);
