// The extraction target as the archive component sees it: whether it is a
// directory (directories.h), whether a new file can be created in it, and entering it for
// the time of one extraction. Paths are POSIX paths; "\" is accepted as a
// separator, and a path over the program's limit names nothing.
//
// `can_create_file_in` creates a new, uniquely named probe file in the
// directory ("~zip.tmp", else "~zip1.tmp", "~zip2.tmp" ... whichever does not
// exist yet; created exclusively, so no existing file is ever opened,
// truncated or removed), then removes the one it created.
//
// `WorkingDirectory` makes a directory the process's working directory and
// goes back to the one before when it is destroyed. The directory is reached
// by a walk that refuses every component another account than root could
// change (trusted_path.h) and entered through what that walk opened, so the
// files written below it land where the walk looked; `refusal` says why a
// directory was not entered.
#pragma once
#include <string>
#include <string_view>

#include "installer/port/directories.h"

namespace installer::port {

bool can_create_file_in(std::string_view directory);

class WorkingDirectory {
 public:
  explicit WorkingDirectory(std::string_view path);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

  bool entered() const { return entered_; }
  const std::string& refusal() const { return refusal_; }

 private:
  int previous_fd_;
  bool entered_ = false;
  std::string refusal_;
};

}  // namespace installer::port
