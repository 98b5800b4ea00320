// The directory dialogs: "Select directory" (with its "Make subdirectory"
// button) and "Make subdirectory".
//
// The chooser's answer is its list's current directory when it closes with
// Ok. Directories are canonical POSIX paths ("\" typed by the user counts as
// "/"); a directory that does not resolve is never entered. With the
// restriction on, the list stays within the start directory: a directory is
// inside when, after both are made canonical (links, "." and ".." resolved),
// it is the start directory or lies below it by whole path components, so
// "/srv/www2" and "/tmp/srv/www" are outside "/srv/www" and a link or ".."
// cannot lead out. Going outside jumps back to the start directory. Without
// the restriction the dialog keeps, between openings, the directory where it
// was left. A subdirectory name is cleaned of blanks and of one "\" or "/" at
// each end; a name that still holds a separator, or is empty, makes nothing.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "installer/forms/form.h"

namespace installer::wizard {

// The name of the make-subdirectory dialog after it closed with Ok.
std::string clean_subdirectory_name(std::string_view typed);

struct SubdirectoryDialog {
  explicit SubdirectoryDialog(forms::Backend& backend);
  forms::Form form;
  forms::Edit& name_edit;
  forms::Button& ok_button;
  forms::Button& cancel_button;
};

class DirectoryDialog {
 public:
  DirectoryDialog(forms::Backend& backend, std::string first_directory);

  // Shows the chooser modally; the chosen directory, or nothing on Cancel.
  std::optional<std::string> choose();

  std::string start_directory;
  bool restricted = false;

  // What the list does when the user asks for `requested`.
  void change_directory(std::string_view requested);
  void make_subdirectory();
  const std::string& directory() const { return directory_list.directory; }

  forms::Form form;
  forms::ListChoice& drive_combo;
  forms::DirectoryList& directory_list;
  forms::Button& make_subdirectory_button;
  forms::Button& ok_button;
  forms::Button& cancel_button;
  SubdirectoryDialog subdirectory;

 private:
  void show_directory(const std::string& canonical);
  void error(const char* message);
};

}  // namespace installer::wizard
