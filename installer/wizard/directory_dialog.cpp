/*
 * Builds two modal dialogs on a forms backend: a prompt for a subdirectory name, and a directory
 * chooser whose list shows the ancestors of the current directory and then its subdirectories.
 * Requests from the drive list and the directory list go through change_directory, which makes the
 * path canonical, applies the start-directory restriction and otherwise stays put. show_directory
 * then rebuilds the rows and selects the drive. make_subdirectory runs the prompt, cleans the
 * name, creates the directory under the current one, reports failures in an error box and
 * refreshes the list.
 */
#include "installer/wizard/directory_dialog.h"

#include <algorithm>

#include "base/trimmed.h"
#include "installer/port/directories.h"
#include "installer/wizard/messages.h"

namespace installer::wizard {

namespace {

using forms::Kind;

bool is_separator(char c) { return c == '/' || c == '\\'; }

// Adds a button under `parent` and returns the reference that f.add hands back, so the dialog's
// reference members can bind to it in their initializers.
forms::Button& dialog_button(forms::Form& f, forms::Component& parent, const char* name, forms::Geometry g,
                             const char* caption, forms::ModalResult result) {
  auto& b = f.add<forms::Button>(parent, Kind::button, name, g);
  b.caption = caption;
  b.modal_result = result;
  return b;
}

// Wide enough for the caption in a window frame, and for long directory names.
constexpr forms::Geometry kDirformArea{0, 0, 320, 300};

// The panel covers the whole form. The DirectoryDialog constructor later looks it up by the name
// "directory_panel", so the name must stay in step with those lookups.
forms::Component& directory_panel(forms::Form& f) {
  auto& p = f.add<forms::Component>(f, Kind::panel, "directory_panel", kDirformArea);
  p.bevel = forms::Bevel::lowered_in;
  return p;
}

}  // namespace

std::string clean_subdirectory_name(std::string_view typed) {
  std::string_view name = base::trimmed(typed, " ");
  if (!name.empty() && is_separator(name.front())) name.remove_prefix(1);
  if (!name.empty() && is_separator(name.back())) name.remove_suffix(1);
  return std::string(base::trimmed(name, " "));
}

// Members are initialized in declaration order, and name_edit and the buttons are references into
// `form`, so `form` must stay declared first.
SubdirectoryDialog::SubdirectoryDialog(forms::Backend& backend)
    : form(backend, "subdirectory_dialog", "Make subdirectory", {0, 0, 320, 74}),
      name_edit(form.add<forms::Edit>(form, Kind::edit, "name_edit", {136, 9, 176, 22})),
      ok_button(dialog_button(form, form, "ok_button", {156, 42, 75, 25}, "Ok", forms::ModalResult::ok)),
      cancel_button(
          dialog_button(form, form, "cancel_button", {237, 42, 75, 25}, "Cancel", forms::ModalResult::cancel)) {
  auto& l = form.add<forms::Label>(form, Kind::label, "name_label", {8, 11, 124, 18});
  l.caption = "Subdirectory name:";
  l.word_wrap = false;
  ok_button.is_default = true;
  // Runs at each opening, so a name typed in an earlier opening never carries over, and the
  // keyboard starts in the name field.
  form.on_show = [this] {
    name_edit.set_text("");
    form.set_focus(&name_edit);
  };
}

// directory_panel(form) runs inside drive_combo's initializer, the first reference member. The
// later initializers dereference form.find("directory_panel"), so drive_combo must stay declared
// before the other controls.
DirectoryDialog::DirectoryDialog(forms::Backend& backend, std::string first_directory)
    : form(backend, "directory_dialog", "Select directory", kDirformArea),
      drive_combo(form.add<forms::ListChoice>(directory_panel(form), Kind::drive_list, "drive_combo", {8, 8, 304, 22})),
      directory_list(form.add<forms::DirectoryList>(*form.find("directory_panel"), Kind::directory_list,
                                                    "directory_list", {8, 36, 304, 222})),
      make_subdirectory_button(dialog_button(form, *form.find("directory_panel"), "make_subdirectory_button",
                                             {8, 266, 130, 25}, "Make subdirectory", forms::ModalResult::none)),
      ok_button(dialog_button(form, *form.find("directory_panel"), "ok_button", {156, 266, 75, 25}, "Ok",
                              forms::ModalResult::ok)),
      cancel_button(dialog_button(form, *form.find("directory_panel"), "cancel_button", {237, 266, 75, 25}, "Cancel",
                                  forms::ModalResult::cancel)),
      subdirectory(backend) {
  ok_button.is_default = true;
  // The mount points are the items that show_directory searches when it picks the drive row.
  drive_combo.set_items(port::mount_points());
  drive_combo.on_change = [this] { change_directory(drive_combo.text()); };
  directory_list.on_change = [this](const std::string& requested) { change_directory(requested); };
  make_subdirectory_button.on_click = [this] { make_subdirectory(); };
  // With the restriction, every opening lands on start_directory. Without it, the dialog re-enters
  // the directory it was left in.
  form.on_show = [this] {
    if (restricted) {
      change_directory(start_directory);
    } else {
      change_directory(directory_list.directory);  // refreshes the rows
    }
    form.set_focus(&directory_list);
  };
  // A first directory that does not resolve opens the dialog at "/". The call bypasses
  // change_directory, so no restriction applies here.
  const auto first = port::canonical_directory(first_directory);
  show_directory(first ? *first : "/");
}

// Any modal result other than Ok, Cancel included, gives no answer. On Ok the answer is whatever
// directory the list holds at close.
std::optional<std::string> DirectoryDialog::choose() {
  if (form.backend().show_modal(form) != forms::ModalResult::ok) return std::nullopt;
  return directory_list.directory;
}

// An unresolvable request keeps the current directory and redraws it. With the restriction on and
// a resolvable start, a target that is unresolved or not within the start becomes the start.
// Example: "/srv/www2" under start "/srv/www" lands on "/srv/www". If the start itself does not
// resolve, no restriction applies.
void DirectoryDialog::change_directory(std::string_view requested) {
  auto target = port::canonical_directory(requested);
  if (restricted) {
    const auto start = port::canonical_directory(start_directory);
    if (start && (!target || !port::is_within(*start, *target))) target = start;
  }
  show_directory(target ? *target : directory_list.directory);
}

// Expects an absolute canonical path. Rows are "/" at depth 0, then one row per path component
// carrying its cumulative path, then the subdirectories one level deeper. Trace "/srv/www": rows
// ("srv","/srv",1) and ("www","/srv/www",2), selected 2, subdirectories at depth 3. For "/" the
// loop does not run and selected is 0.
void DirectoryDialog::show_directory(const std::string& canonical) {
  directory_list.directory = canonical;
  directory_list.rows.clear();
  int depth = 0;
  directory_list.rows.push_back({"/", "/", depth});
  std::string path;
  for (std::size_t begin = 1; begin < canonical.size();) {
    // The last component has no following '/', so find returns npos and min clamps it to the
    // string's end.
    const std::size_t end = std::min(canonical.find('/', begin), canonical.size());
    path += "/" + canonical.substr(begin, end - begin);
    directory_list.rows.push_back({canonical.substr(begin, end - begin), path, ++depth});
    begin = end + 1;
  }
  // Ancestor rows are pushed one per depth from index 0, so the current directory's row index
  // equals its depth.
  directory_list.selected = depth;  // the current directory's row
  ++depth;
  for (const std::string& name : port::subdirectories(canonical)) {
    // At the root the prefix is empty, which avoids paths like "//name".
    directory_list.rows.push_back({name, (canonical == "/" ? "" : canonical) + "/" + name, depth});
  }
  // The drive list shows the file system that holds the directory.
  int drive = -1;
  // Takes the longest mount point that contains the directory, and with `>=` a later one of equal
  // length wins. Example: mounts "/" and "/srv" with "/srv/www" give "/srv". If nothing matches,
  // the index is -1.
  std::size_t longest = 0;
  for (std::size_t i = 0; i < drive_combo.items().size(); ++i) {
    const std::string& mount = drive_combo.items()[i];
    if (port::is_within(mount, canonical) && mount.size() >= longest) {
      longest = mount.size();
      drive = static_cast<int>(i);
    }
  }
  drive_combo.set_index(drive);
}

void DirectoryDialog::make_subdirectory() {
  // Cancel changes nothing. The cleaned name is written back into the edit before it is read.
  if (form.backend().show_modal(subdirectory.form) != forms::ModalResult::ok) return;
  subdirectory.name_edit.set_text(clean_subdirectory_name(subdirectory.name_edit.text()));
  const std::string name = subdirectory.name_edit.text();
  if (name.empty()) return;
  // At the root the parent is empty so the path is "/name", not "//name".
  const std::string parent = directory_list.directory == "/" ? "" : directory_list.directory;
  const std::string path = parent + "/" + name;
  // A name that still holds a separator after cleaning is never passed to make_directory, so
  // creation stays one level below the current directory. ".." has no separator and resolves to an
  // existing directory, so it reports that the directory exists.
  const bool separator = name.find_first_of("/\\") != std::string::npos;
  if (!separator && port::is_directory(path)) {
    error(text::kDirectoryExists);
    return;
  }
  // The list is refreshed after each attempt to create, failed ones included. The "exists" case
  // returns before this refresh.
  if (separator || !port::make_directory(path)) error(text::kCantCreateDirectory);
  show_directory(directory_list.directory);
}

void DirectoryDialog::error(const char* message) {
  // Errors offer only a Cancel button.
  form.backend().message_box(message, forms::Icon::error, forms::ButtonSet::cancel);
}

}  // namespace installer::wizard
