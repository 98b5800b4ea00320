/*
 * Tests the directory dialogs against a headless backend in a scratch tree: srv/www/shop/db,
 * srv/www2 and tmp/srv/www, plus a link from shop/away out to srv/www2 and a link from srv/into in
 * to www/shop. The user's actions are queued with queue_dialog before the call that shows a modal
 * form, and they run against that form while it is shown. The checks cover name cleaning, the
 * restriction, where the dialog reopens, the row layout and selection, focus, and making
 * subdirectories, including failure without write rights.
 */
#include "installer/wizard/directory_dialog.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "installer/forms/headless_backend.h"
#include "installer/test_doubles/test_loop.h"
#include "tests/support/scratch_dir.h"

namespace installer::wizard {
namespace {

namespace fs = std::filesystem;

// Only one separator is removed per end, so "\\shop" keeps a backslash, and inner blanks such as
// in "a b" stay.
TEST(CleanSubdirectoryName, BlanksAndOneSeparatorAtEachEnd) {
  struct Case {
    const char* typed;
    const char* cleaned;
  } cases[] = {
      {"shop", "shop"},   {"  shop  ", "shop"}, {"\\shop\\", "shop"}, {" \\ shop \\ ", "shop"}, {"\\\\shop", "\\shop"},
      {"/shop/", "shop"}, {"   ", ""},          {"\\", ""},           {"a b", "a b"},
  };
  for (const Case& c : cases) EXPECT_EQ(clean_subdirectory_name(c.typed), c.cleaned) << c.typed;
}

struct DialogTest : ::testing::Test {
  test_doubles::TestLoop loop;
  forms::HeadlessBackend ui{loop};
  ScratchDir scratch;
  // The root is made canonical so it compares equal to the canonical paths the dialog reports.
  std::string root = fs::canonical(scratch.path()).string();
  std::string www = root + "/srv/www";
  // Declared after `root`, so the dialog is built with the finished root as its first directory.
  DirectoryDialog dialog{ui, root};

  void SetUp() override {
    fs::create_directories(www + "/shop/db");
    fs::create_directories(root + "/srv/www2");
    fs::create_directories(root + "/tmp/srv/www");
    // shop/away leads out of srv/www, while srv/into leads into it; together they test that links
    // are resolved before the within check.
    fs::create_symlink(root + "/srv/www2", www + "/shop/away");
    fs::create_symlink(www + "/shop", root + "/srv/into");
  }
  // Opens the dialog restricted to `start`, asks for `requested` and answers Ok.
  std::optional<std::string> restricted_choice(const std::string& start, const std::string& requested) {
    dialog.start_directory = start;
    dialog.restricted = true;
    // By the time this runs, on_show has already moved the list to the start directory, so
    // `requested` is asked for from there.
    ui.queue_dialog([&](forms::Form&) {
      dialog.change_directory(requested);
      ui.press(dialog.ok_button);
    });
    auto chosen = dialog.choose();
    // Cleared so that later cases and tests start unrestricted.
    dialog.restricted = false;
    return chosen;
  }
};

// "/srv" is the start's parent and lies outside it. "/srv/www2" and "/tmp/srv/www" share only a
// text prefix or a tail with the start, so both land on the start. ".." and the links are resolved
// before the check, so "into" stays inside while "away" and "absent" fall back to the start.
TEST_F(DialogTest, RestrictionKeepsTheListInsideTheStartDirectory) {
  struct Case {
    const char* requested;  // below the scratch root
    const char* landed;
  } cases[] = {
      {"/srv/www/shop", "/srv/www/shop"},
      {"/srv/www/shop/db", "/srv/www/shop/db"},
      {"/srv/www", "/srv/www"},
      {"/srv/www2", "/srv/www"},
      {"/tmp/srv/www", "/srv/www"},
      {"/srv", "/srv/www"},
      {"/srv/www/shop/..", "/srv/www"},
      {"/srv/www/shop/../..", "/srv/www"},
      {"/srv/www/shop/away", "/srv/www"},    // a link that leads out
      {"/srv/into/db", "/srv/www/shop/db"},  // a link that leads in
      {"/srv/www/absent", "/srv/www"},
      {"\\srv\\www\\shop", "/srv/www"},  // "\\" separates too: the machine's own /srv/www, outside
  };
  for (const Case& c : cases) {
    // Backslash-led requests are not prefixed with the scratch root, so they name a path under the
    // machine's own root.
    const std::string requested = c.requested[0] == '\\' ? c.requested : root + c.requested;
    EXPECT_EQ(restricted_choice(www, requested), root + c.landed) << c.requested;
  }
}

TEST_F(DialogTest, RestrictedDialogOpensOnItsStartAndDrivesJumpBack) {
  dialog.change_directory(root + "/tmp");
  dialog.start_directory = www;
  dialog.restricted = true;
  ui.queue_dialog([&](forms::Form&) {
    EXPECT_EQ(dialog.directory(), www);
    ASSERT_FALSE(dialog.drive_combo.items().empty());
    EXPECT_EQ(dialog.drive_combo.items().front(), "/");
    ui.pick(dialog.drive_combo, 0);
    EXPECT_EQ(dialog.directory(), www);
    ui.pick(dialog.directory_list, 0);  // the root row
    EXPECT_EQ(dialog.directory(), www);
    ui.press(dialog.cancel_button);
  });
  EXPECT_EQ(dialog.choose(), std::nullopt);
}

// Two openings in a row: the second one finds the list where the first closed, and Ok returns it
// again.
TEST_F(DialogTest, UnrestrictedDialogKeepsWhereItWasLeft) {
  ui.queue_dialog([&](forms::Form&) {
    dialog.change_directory(root + "/srv/www2");
    ui.press(dialog.ok_button);
  });
  EXPECT_EQ(dialog.choose(), root + "/srv/www2");
  ui.queue_dialog([&](forms::Form&) {
    EXPECT_EQ(dialog.directory(), root + "/srv/www2");
    ui.press(dialog.ok_button);
  });
  EXPECT_EQ(dialog.choose(), root + "/srv/www2");
}

// www holds only shop, so the last row is www/shop and the row before it is www itself. select
// only marks a row and refuses an index past the end, keeping the old selection. pick enters the
// row.
TEST_F(DialogTest, ListRowsAreAncestorsThenSubdirectories) {
  dialog.change_directory(www);
  std::vector<std::string> paths;
  for (const auto& row : dialog.directory_list.rows) paths.push_back(row.path);
  ASSERT_GE(paths.size(), 2u);
  EXPECT_EQ(paths.front(), "/");
  EXPECT_EQ(paths[paths.size() - 2], www);
  EXPECT_EQ(paths.back(), www + "/shop");
  // The current directory's row is selected; selecting another only marks it.
  EXPECT_EQ(dialog.directory_list.selected, static_cast<int>(paths.size() - 2));
  const int shop = static_cast<int>(paths.size() - 1);
  ASSERT_TRUE(dialog.directory_list.select(shop));
  EXPECT_EQ(dialog.directory(), www);
  EXPECT_FALSE(dialog.directory_list.select(shop + 1));
  EXPECT_EQ(dialog.directory_list.selected, shop);
  // Picking it enters it, and its own row is selected then.
  ASSERT_TRUE(ui.pick(dialog.directory_list, shop));
  EXPECT_EQ(dialog.directory(), www + "/shop");
  EXPECT_EQ(dialog.directory_list.rows.at(static_cast<std::size_t>(dialog.directory_list.selected)).path,
            www + "/shop");
}

TEST_F(DialogTest, TheListHasTheKeyboardWhenTheDialogOpens) {
  // Focus is moved elsewhere first, so the check below shows that on_show moves it back to the
  // list.
  dialog.form.set_focus(&dialog.cancel_button);
  ui.queue_dialog([&](forms::Form& shown) {
    EXPECT_EQ(shown.focus(), &dialog.directory_list);
    ui.press(dialog.cancel_button);
  });
  EXPECT_EQ(dialog.choose(), std::nullopt);
}

// The cases run in order in one directory, so "new", created by the first case, already exists in
// the second. Blanks alone produce neither a box nor a directory. "a/b" and "..\out" still hold a
// separator, so creation is refused without an attempt. The long name fails in make_directory
// itself.
TEST_F(DialogTest, MakeSubdirectoryCases) {
  const std::string too_long(300, 'n');  // over any file system's name limit
  struct Case {
    const char* typed;
    bool ok;              // Ok pressed, else Cancel
    const char* message;  // nullptr: none
    const char* created;  // nullptr: nothing new
  } cases[] = {
      {" \\new\\ ", true, nullptr, "new"},
      {"new", true, "Directory already exists", nullptr},
      {"db", true, "Directory already exists", nullptr},
      {"other", false, nullptr, nullptr},
      {"   ", true, nullptr, nullptr},
      {"a/b", true, "Can't create directory", nullptr},
      {"..\\out", true, "Can't create directory", nullptr},
      {"..", true, "Directory already exists", nullptr},
      {"100% @C", true, nullptr, "100% @C"},
      {too_long.c_str(), true, "Can't create directory", nullptr},
  };
  dialog.change_directory(www + "/shop");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const auto before = ui.boxes().size();
    // Counting every entry in shop checks that a case creates exactly one thing or nothing at all.
    const auto entries_before = std::distance(fs::directory_iterator(www + "/shop"), fs::directory_iterator());
    ui.queue_dialog([&](forms::Form& mk) {
      EXPECT_EQ(&mk, &dialog.subdirectory.form);
      EXPECT_EQ(dialog.subdirectory.name_edit.text(), "") << "emptied on show";
      EXPECT_EQ(mk.focus(), &dialog.subdirectory.name_edit);
      ui.type(dialog.subdirectory.name_edit, c.typed);
      ui.press(c.ok ? dialog.subdirectory.ok_button : dialog.subdirectory.cancel_button);
    });
    ASSERT_TRUE(ui.press(dialog.make_subdirectory_button));
    EXPECT_EQ(dialog.directory(), www + "/shop");
    if (c.message != nullptr) {
      ASSERT_EQ(ui.boxes().size(), before + 1);
      EXPECT_EQ(ui.boxes().back().text, c.message);
      EXPECT_EQ(ui.boxes().back().icon, forms::Icon::error);
      EXPECT_EQ(ui.boxes().back().buttons, forms::ButtonSet::cancel);
    } else {
      EXPECT_EQ(ui.boxes().size(), before);
    }
    const auto entries = std::distance(fs::directory_iterator(www + "/shop"), fs::directory_iterator());
    EXPECT_EQ(entries, entries_before + (c.created ? 1 : 0));
    if (c.created != nullptr) {
      EXPECT_TRUE(fs::is_directory(www + "/shop/" + c.created));
      bool listed = false;
      for (const auto& row : dialog.directory_list.rows) listed = listed || row.label == c.created;
      EXPECT_TRUE(listed) << "the list is refreshed";
    }
  }
  // Neither separator case may have created anything outside the current directory.
  EXPECT_FALSE(fs::exists(www + "/out"));
  EXPECT_FALSE(fs::exists(root + "/srv/www/out"));
}

TEST_F(DialogTest, MakeSubdirectoryFailsWithoutRights) {
  // With an effective user id of 0, permission bits do not stop writing, so the failure cannot be
  // provoked.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  fs::permissions(www + "/shop/db", fs::perms::owner_read | fs::perms::owner_exec);
  dialog.change_directory(www + "/shop/db");
  ui.queue_dialog([&](forms::Form&) {
    ui.type(dialog.subdirectory.name_edit, "x");
    ui.press(dialog.subdirectory.ok_button);
  });
  ui.press(dialog.make_subdirectory_button);
  // Rights are restored before the assertions, so an assertion that returns early does not leave
  // the directory unwritable.
  fs::permissions(www + "/shop/db", fs::perms::owner_all);
  ASSERT_EQ(ui.boxes().size(), 1u);
  EXPECT_EQ(ui.boxes().back().text, "Can't create directory");
}

}  // namespace
}  // namespace installer::wizard
