/*
 * Exercises the setup wizard through a headless form backend, a machine double with fixed answers
 * and scripted page operations that record each call and can be told to fail. A test builds the
 * Wizard lazily with `w()`, presses buttons or picks rows through the backend, then checks the
 * page shown, the step counter, the buttons, the message boxes and the exit status. Table-driven
 * tests start each case with `restart()` and fresh doubles, so no box, answer or ended run carries
 * over. The unpack-only and alias fixtures drive the wizard to their page in `SetUp`.
 */
#include "installer/wizard/wizard.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "installer/engine/messages.h"
#include "installer/forms/headless_backend.h"
#include "installer/test_doubles/fixed_machine.h"
#include "installer/test_doubles/scripted_pages.h"
#include "installer/test_doubles/test_loop.h"
#include "installer/wizard/messages.h"
#include "tests/support/scratch_dir.h"

namespace installer::wizard {
namespace {

using forms::Answer;
using forms::ButtonSet;
using forms::Icon;

// Member order matters: `loop` comes before the backend built from it, and `wizard` is declared
// last, so it is destroyed first, while the backend, machine and steps it refers to still exist.
struct WizardTest : ::testing::Test {
  test_doubles::TestLoop loop;
  std::unique_ptr<forms::HeadlessBackend> backend = std::make_unique<forms::HeadlessBackend>(loop);
  forms::HeadlessBackend& ui() { return *backend; }
  test_doubles::FixedMachine machine;
  test_doubles::ScriptedPages steps;
  ScratchDir scratch;
  std::string program = std::string(SETUP_DOUBLE_COMPLETE_DIR) + "/installer";
  std::unique_ptr<Wizard> wizard;

  // The wizard is built on first use, so a test may change `machine`, `steps` or `program` before
  // construction and have them seen by it.
  Wizard& w() {
    if (!wizard) {
      wizard = std::make_unique<Wizard>(*backend, machine, steps, program);
      wizard->show();
    }
    return *wizard;
  }
  MainForm& m() { return w().form(); }
  // The wizard goes before the backend is replaced because it holds a reference to it; the new
  // backend starts with no boxes, no queued answers and no exit status.
  void restart() {
    wizard.reset();
    backend = std::make_unique<forms::HeadlessBackend>(loop);
  }
  // Both return whether the press was acted on; once the run has ended, no press is.
  bool next() { return ui().press(m().next_button); }
  bool back() { return ui().press(m().back_button); }
  // Index of the one visible page among the six, or -1 when none is; two visible pages fail the
  // test.
  int page() {
    int shown = -1;
    for (int i = 0; i < 6; ++i) {
      if (m().pages[static_cast<std::size_t>(i)]->visible) {
        EXPECT_EQ(shown, -1) << "two pages shown";
        shown = i;
      }
    }
    return shown;
  }
  // Leaves page 1 holding an address the check accepts, so the next Next passes it.
  void to_parameters_page() {
    ASSERT_TRUE(next());
    ASSERT_EQ(page(), 1);
    ui().type(m().email_edit, "admin@example.com");
  }
  struct Box {
    std::string text;
    Icon icon;
    ButtonSet buttons;
  };
  // The count is asserted first, so an extra or missing box stops before indexing; text, icon and
  // buttons are then compared in order.
  void expect_boxes(const std::vector<Box>& expected) {
    ASSERT_EQ(ui().boxes().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
      EXPECT_EQ(ui().boxes()[i].text, expected[i].text);
      EXPECT_EQ(ui().boxes()[i].icon, expected[i].icon) << expected[i].text;
      EXPECT_EQ(ui().boxes()[i].buttons, expected[i].buttons) << expected[i].text;
    }
  }
};

// `program` is `SETUP_DOUBLE_COMPLETE_DIR` + "/installer", so `setup_dir` is that directory
// without the trailing part and the archive lies beside the program.
TEST_F(WizardTest, FormCreateSetsStateFromTheProgramPath) {
  const WizardState& s = w().state();
  EXPECT_EQ(s.setup_dir, SETUP_DOUBLE_COMPLETE_DIR);
  EXPECT_EQ(s.archive_path, std::string(SETUP_DOUBLE_COMPLETE_DIR) + "/data.tw");
  EXPECT_EQ(s.step, 0);
  EXPECT_EQ(m().form.caption, "Velcora Tradewell 3.41 setup");
  EXPECT_EQ(m().form.geometry.w, 401);
  EXPECT_EQ(m().form.geometry.h, 308);
  EXPECT_EQ(page(), 0);
  EXPECT_FALSE(m().back_button.enabled);
}

// The pages' state table, one press after another, every operation succeeding.
TEST_F(WizardTest, EachPressShowsThePageOfTheStateTable) {
  // Each row is the state after one press, e.g. Next on page 4 shows page 5 with "Finish", and
  // Back onto page 0 disables Back.
  struct Row {
    const char* press;
    int page;
    int step;
    const char* next_caption;
    bool back_enabled;
  } rows[] = {
      {"Next", 1, 1, "Next >>", true},  {"Next", 2, 2, "Next >>", true}, {"Next", 3, 3, "Next >>", true},
      {"Next", 4, 4, "Next >>", true},  {"Next", 5, 5, "Finish", true},  {"Back", 4, 4, "Next >>", true},
      {"Back", 3, 3, "Next >>", true},  {"Back", 2, 2, "Next >>", true}, {"Back", 1, 1, "Next >>", true},
      {"Back", 0, 0, "Next >>", false},
  };
  w();
  for (const Row& r : rows) {
    if (std::string(r.press) == "Next") {
      // Page 1 holds Next until an address is typed.
      if (page() == 1) ui().type(m().email_edit, "a@b.c");
      ASSERT_TRUE(next()) << r.page;
    } else {
      ASSERT_TRUE(back()) << r.page;
    }
    EXPECT_EQ(page(), r.page);
    EXPECT_EQ(w().state().step, r.step);
    EXPECT_EQ(m().next_button.caption, r.next_caption) << r.page;
    EXPECT_TRUE(m().next_button.enabled) << r.page;
    EXPECT_EQ(m().back_button.enabled, r.back_enabled) << r.page;
    EXPECT_TRUE(m().cancel_button.enabled) << r.page;
  }
  // Only Next into pages 2 to 5 runs an operation, one each; the first Next and every Back record
  // nothing.
  EXPECT_EQ(steps.calls,
            (std::vector<std::string>{"find_server", "read_aliases", "install_package", "install_program"}));
  EXPECT_TRUE(ui().boxes().empty());
  EXPECT_FALSE(ui().exit_status());
}

// Four presses from page 1 reach page 5; the next Next is Finish and ends the run with 0.
TEST_F(WizardTest, FinishOnTheLastPageEndsWithSuccess) {
  to_parameters_page();
  for (int i = 0; i < 4; ++i) ASSERT_TRUE(next());
  ASSERT_EQ(page(), 5);
  ASSERT_TRUE(next());
  EXPECT_EQ(ui().exit_status(), kExitCompleted);
  EXPECT_FALSE(next()) << "nothing acts after the end";
}

// `fail_back_to[op] = n` makes `op` fail and set the counter to n, and the page shown follows the
// counter. E.g. {"install_program", 3, 4, 3}: the fourth press from page 1 enters page 5, its
// operation fails and page 3 is shown.
TEST_F(WizardTest, AFailingOperationKeepsItsPage) {
  struct Case {
    const char* operation;
    int back_to;
    int presses;  // Next presses after page 1
    int page;
  } cases[] = {
      {"find_server", 1, 1, 1},         {"read_aliases", 2, 2, 2},    {"install_package", 3, 3, 3},
      {"install_program", 4, 4, 4},     {"install_program", 3, 4, 3}, {"finish_installation", 5, 5, 5},
      {"finish_installation", 4, 5, 4},
  };
  for (const Case& c : cases) {
    // Only the wizard is rebuilt; the backend stays, and no case ends the run, so the exit status
    // stays empty.
    wizard.reset();
    steps = test_doubles::ScriptedPages{};
    steps.fail_back_to[c.operation] = c.back_to;
    to_parameters_page();
    for (int i = 0; i < c.presses; ++i) ASSERT_TRUE(next()) << c.operation;
    EXPECT_EQ(w().state().step, c.back_to) << c.operation;
    EXPECT_EQ(page(), c.page) << c.operation;
    EXPECT_EQ(steps.calls.back(), c.operation);
    EXPECT_FALSE(ui().exit_status()) << c.operation;
  }
}

// The first Next runs the name detection: the double's addresses give two names, listed in the
// order found, the first chosen, with port 80 and no status text or box.
TEST_F(WizardTest, DetectComputerNamesListsReverseNamesInOrder) {
  ASSERT_TRUE(next());
  EXPECT_EQ(m().host_combo.items(), (std::vector<std::string>{"www.example.com", "shop.example.com"}));
  EXPECT_EQ(m().host_combo.text(), "www.example.com");
  EXPECT_EQ(m().port_edit.text(), "80");
  EXPECT_EQ(m().status_bar.caption, "");
  EXPECT_TRUE(ui().boxes().empty());
}

// Without addresses page 1 is still entered, with an empty list and no message.
TEST_F(WizardTest, UnresolvableHostLeavesTheListEmptyWithoutMessage) {
  machine.addresses.clear();
  ASSERT_TRUE(next());
  EXPECT_EQ(page(), 1);
  EXPECT_TRUE(m().host_combo.items().empty());
  EXPECT_TRUE(ui().boxes().empty());
}

// Each case acts on a fresh wizard and expects exactly these boxes; `std::nullopt` as the status
// means the run goes on.
TEST_F(WizardTest, EveryMessageWithItsIconAndButtons) {
  struct Case {
    const char* name;
    std::function<void(WizardTest&)> act;
    std::vector<Box> boxes;
    std::optional<int> exit_status;
  } cases[] = {
      {"no host name",
       [](WizardTest& t) {
         t.machine.host.reset();
         t.next();
       },
       {{"Setup can't determine your computer name.\n\rEnter your computer name manually.", Icon::error,
         ButtonSet::ok}},
       std::nullopt},
      {"no sockets",
       [](WizardTest& t) {
         t.machine.sockets = false;
         t.next();
       },
       {{"TCP/IP is not installed on your computer.", Icon::error, ButtonSet::cancel}},
       1},
      {"no setup library",
       [](WizardTest& t) {
         // The scratch directory holds no setup.so beside this program path.
         t.program = t.scratch.file("installer");
         t.next();
       },
       {{"Error occurs during loading setup.so", Icon::error, ButtonSet::cancel}},
       1},
      {"setup library lacks an entry point",
       [](WizardTest& t) {
         // Here the library loads but lacks an entry point, which gives the same message as a
         // missing library.
         t.program = std::string(SETUP_DOUBLE_INCOMPLETE_DIR) + "/installer";
         t.next();
       },
       {{"Error occurs during loading setup.so", Icon::error, ButtonSet::cancel}},
       1},
      {"e-mail rejected",
       [](WizardTest& t) {
         t.next();
         // The refused address is quoted in the message with the reason.
         t.ui().type(t.m().email_edit, "@x.y");
         t.next();
       },
       {{"@x.y is a not valid email address\n\rNothing stands before the \"@\".", Icon::error, ButtonSet::cancel}},
       std::nullopt},
      {"cancel answered no",
       [](WizardTest& t) {
         // The queued answer is what the next confirmation box returns.
         t.ui().queue_answer(Answer::no);
         t.ui().press(t.m().cancel_button);
       },
       {{"Setup is not complete. If you quit setup program\n\rnow, Velcora Tradewell will not be installed.\n\r\n\r"
         "Are you sure to exit setup ?",
         Icon::confirmation, ButtonSet::yes_no}},
       std::nullopt},
      {"cancel answered yes",
       [](WizardTest& t) {
         t.ui().queue_answer(Answer::yes);
         t.ui().press(t.m().cancel_button);
       },
       {{"Setup is not complete. If you quit setup program\n\rnow, Velcora Tradewell will not be installed.\n\r\n\r"
         "Are you sure to exit setup ?",
         Icon::confirmation, ButtonSet::yes_no}},
       1},
  };
  // `machine` and `program` are reset because cases change them, and before `act`, because the
  // wizard is built lazily from them.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    machine = test_doubles::FixedMachine{};
    program = std::string(SETUP_DOUBLE_COMPLETE_DIR) + "/installer";
    c.act(*this);
    expect_boxes(c.boxes);
    EXPECT_EQ(ui().exit_status(), c.exit_status);
  }
}

// A refused address empties the field, gives it the focus and keeps step 1 without running any
// operation; a valid one is then stored and page 2 entered.
TEST_F(WizardTest, RejectedEmailIsEmptiedAndFocused) {
  ASSERT_TRUE(next());
  ui().type(m().email_edit, "a.b@c");
  ASSERT_TRUE(next());
  EXPECT_EQ(page(), 1);
  EXPECT_EQ(w().state().step, 1);
  EXPECT_EQ(m().email_edit.text(), "");
  EXPECT_EQ(m().form.focus(), &m().email_edit);
  EXPECT_TRUE(steps.calls.empty());
  ui().type(m().email_edit, "a@b.c");
  ASSERT_TRUE(next());
  EXPECT_EQ(w().state().admin_email, "a@b.c");
  EXPECT_EQ(page(), 2);
}

// After Next or Back the keyboard is where it was, or where the page wants it.
TEST_F(WizardTest, FocusAfterNextAndBack) {
  // Each case names the control expected to hold the keyboard after its presses.
  struct Case {
    const char* name;
    std::function<void(WizardTest&)> act;
    std::function<forms::Component*(MainForm&)> focus;
  } cases[] = {
      {"no host name: the name is typed next",
       [](WizardTest& t) {
         t.machine.host.reset();
         t.next();
       },
       [](MainForm& f) -> forms::Component* { return &f.host_combo; }},
      {"a failed step: Next again",
       [](WizardTest& t) {
         t.steps.fail_back_to["find_server"] = 1;
         t.to_parameters_page();
         t.next();
       },
       [](MainForm& f) -> forms::Component* { return &f.next_button; }},
      {"the edit used stays in use after a failed step",
       [](WizardTest& t) {
         t.steps.fail_back_to["find_server"] = 1;
         t.to_parameters_page();
         // `on_next` is called directly with the port field noted as the focus, as when Enter is
         // pressed there.
         t.m().form.note_focus(&t.m().port_edit);  // Enter pressed in the port field
         t.w().on_next();
       },
       [](MainForm& f) -> forms::Component* { return &f.port_edit; }},
      {"Back onto the welcome page: Back is disabled, Next has it",
       [](WizardTest& t) {
         t.next();
         t.back();
       },
       [](MainForm& f) -> forms::Component* { return &f.next_button; }},
  };
  // `steps` is reset as well, since cases script failures into it.
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    machine = test_doubles::FixedMachine{};
    steps = test_doubles::ScriptedPages{};
    c.act(*this);
    EXPECT_EQ(m().form.focus(), c.focus(m()));
  }
}

// The three entry points come from the complete double's setup.so; the values checked are what
// that double returns.
TEST_F(WizardTest, LoadApiFindsTheThreeEntryPoints) {
  ASSERT_TRUE(w().load_setup_library());
  const auto& api = w().setup_entry_points();
  ASSERT_TRUE(api.fat_check && api.valid_user && api.add_security);
  EXPECT_EQ(api.fat_check("F:"), 1);
  EXPECT_EQ(api.valid_user("nobody"), 0);
  EXPECT_EQ(api.add_security("/srv/www", "www-data", 0xE0000000u), 1);
}

// Going back to page 0 and pressing Next runs the checks again: with sockets now gone the run ends
// with 1, though page 1 was passed before.
TEST_F(WizardTest, BackToWelcomeRepeatsTheChecks) {
  ASSERT_TRUE(next());
  m().host_combo.set_text("typed.example");
  ASSERT_TRUE(back());
  EXPECT_EQ(page(), 0);
  EXPECT_FALSE(m().back_button.enabled);
  machine.sockets = false;
  ASSERT_TRUE(next());
  EXPECT_EQ(ui().exit_status(), 1);
}

// Closing from outside is refused: the window stays and the run does not end.
TEST_F(WizardTest, WindowCannotBeClosedFromOutside) {
  EXPECT_FALSE(ui().try_close(m().form));
  EXPECT_TRUE(m().form.visible);
  EXPECT_FALSE(ui().exit_status());
}

// Platform 1 makes the first Next open page 2 for unpacking only; with no setup.so beside the
// program, this passes only if the library is never loaded.
struct UnpackOnlyTest : WizardTest {
  void SetUp() override {
    machine.platform = 1;
    program = scratch.file("installer");  // no setup.so: it must not be needed
    ASSERT_TRUE(next());
  }
};

// The counter stays 0 on this page, Back is off and Next reads "Finish".
TEST_F(UnpackOnlyTest, OtherPlatformOffersUnpackingOnly) {
  EXPECT_EQ(page(), 2);
  EXPECT_EQ(w().state().step, 0);
  EXPECT_TRUE(w().extract_only());
  EXPECT_EQ(m().next_button.caption, "Finish");
  EXPECT_TRUE(m().next_button.enabled);
  EXPECT_FALSE(m().back_button.enabled);
  EXPECT_EQ(m().verdict_memo.lines, std::vector<std::string>{engine::kOtherPlatform});
  EXPECT_TRUE(m().extract_dir_label.showing() && m().extract_dir_edit.showing() && m().extract_dir_button.showing());
  EXPECT_EQ(w().setup_entry_points().fat_check, nullptr);
  EXPECT_TRUE(ui().boxes().empty());
}

// The scripted unpack result picks the case: 0 ends the run with 0, any other result shows its box
// and leaves the page usable.
TEST_F(UnpackOnlyTest, FinishActsOnTheUnpackingResult) {
  const std::string dir = scratch.path();
  struct Case {
    int result;
    const char* message;  // nullptr: the run ends
  } cases[] = {
      {0, nullptr},
      {1, "You haven't privileges for extracting Velcora Tradewell\n\rinto DIR directory."},
      {2, "Directory DIR not exists."},
      {3, "Can't unzip Tradewell from archive."},
  };
  // `restart` drops the wizard built by `SetUp`, so `next()` enters the unpack page again on a
  // backend with no boxes.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.result);
    restart();
    steps = test_doubles::ScriptedPages{};
    steps.extract_result = c.result;
    ASSERT_TRUE(next());
    m().extract_dir_edit.set_text(dir);
    ASSERT_TRUE(next());
    EXPECT_EQ(steps.calls, std::vector<std::string>{"unpack_only"});
    if (c.message == nullptr) {
      EXPECT_EQ(ui().exit_status(), kExitCompleted);
      EXPECT_TRUE(ui().boxes().empty());
      continue;
    }
    std::string expected = c.message;
    // The typed directory replaces the "DIR" placeholder in the expected text.
    if (auto at = expected.find("DIR"); at != std::string::npos) expected.replace(at, 3, dir);
    expect_boxes({{expected, Icon::error, ButtonSet::cancel}});
    EXPECT_FALSE(ui().exit_status());
    // The page can be used again: Finish to retry, Cancel to leave.
    EXPECT_TRUE(m().next_button.enabled);
    EXPECT_TRUE(m().cancel_button.enabled);
    EXPECT_FALSE(m().back_button.enabled);
    EXPECT_EQ(m().next_button.caption, "Finish");
    EXPECT_EQ(page(), 2);
  }
}

// A missing directory is refused before `unpack_only` is called, and Finish stays enabled.
TEST_F(UnpackOnlyTest, MissingDirectoryIsRefusedBeforeUnpacking) {
  m().extract_dir_edit.set_text(scratch.file("absent"));
  ASSERT_TRUE(next());
  expect_boxes({{"Directory " + scratch.file("absent") + " not exists.", Icon::error, ButtonSet::cancel}});
  EXPECT_TRUE(steps.calls.empty());
  EXPECT_TRUE(m().next_button.enabled);
}

// Reaches page 3, then replaces the rows: row 1 is marked unusable, row 2's directory does not
// exist, and row 0 passes both.
struct AliasPageTest : WizardTest {
  std::string present;
  void SetUp() override {
    present = scratch.file("www");
    std::filesystem::create_directory(present);
    to_parameters_page();
    ASSERT_TRUE(next());
    ASSERT_TRUE(next());
    ASSERT_EQ(page(), 3);
    w().state().alias_usable = {true, false, true};
    m().alias_url_combo.set_items({"/", "/scripts", "/gone"});
    m().alias_dir_combo.set_items({present, scratch.path(), scratch.file("gone")});
  }
};

// Picking a row in either list selects it in both and copies its directory to `install_dir_edit`;
// Next is on only for a marked row whose directory exists. E.g. row 1 (mark false, directory
// present) turns Next off with no box, and row 2 (mark true, directory absent) turns it off with a
// box.
TEST_F(AliasPageTest, NextFollowsTheMarkAndTheDirectory) {
  struct Case {
    const char* list;
    int row;
    bool next_enabled;
    const char* message_dir;
  } cases[] = {
      {"alias_url_combo", 1, false, nullptr},
      {"alias_url_combo", 0, true, nullptr},
      {"alias_dir_combo", 2, false, "gone"},
      {"alias_dir_combo", 0, true, nullptr},
  };
  // Boxes accumulate on the backend, so the expected count is kept across cases.
  std::size_t boxes = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    // The list is looked up by its component name.
    auto& list = *static_cast<forms::ListChoice*>(m().form.find(c.list));
    ASSERT_TRUE(ui().pick(list, c.row));
    EXPECT_EQ(m().alias_url_combo.index(), c.row);
    EXPECT_EQ(m().alias_dir_combo.index(), c.row);
    EXPECT_EQ(m().next_button.enabled, c.next_enabled);
    EXPECT_EQ(m().install_dir_edit.text(), m().alias_dir_combo.items()[static_cast<std::size_t>(c.row)]);
    if (c.message_dir != nullptr) {
      ++boxes;
      ASSERT_EQ(ui().boxes().size(), boxes);
      EXPECT_EQ(ui().boxes().back().text, "Directory " + scratch.file(c.message_dir) + " not exists.");
    }
    EXPECT_EQ(ui().boxes().size(), boxes);
  }
}

// Choosing a new alias shows its panel and enables Next whatever row is selected; going back to
// the existing panel applies row 1's mark again and disables Next.
TEST_F(AliasPageTest, RadioButtonsSwapTheSubPanels) {
  ui().pick(m().alias_url_combo, 1);
  ASSERT_FALSE(m().next_button.enabled);
  ASSERT_TRUE(ui().press(m().new_alias_radio));
  EXPECT_TRUE(m().new_alias_panel.visible);
  EXPECT_FALSE(m().existing_alias_panel.visible);
  EXPECT_FALSE(w().state().use_existing_alias);
  EXPECT_TRUE(m().next_button.enabled);
  EXPECT_FALSE(m().existing_alias_radio.checked);
  ASSERT_TRUE(ui().press(m().existing_alias_radio));
  EXPECT_TRUE(m().existing_alias_panel.visible);
  EXPECT_FALSE(m().new_alias_panel.visible);
  EXPECT_TRUE(w().state().use_existing_alias);
  EXPECT_FALSE(m().next_button.enabled) << "the selected alias is still unusable";
}

// The existing-cgi panel appears only when the cgi-bin rows were read from the server; the new
// panel always swaps in.
TEST_F(WizardTest, CgiRadioButtonsSwapOnlyWhenRootsWereRead) {
  w();
  for (bool roots_read : {false, true}) {
    SCOPED_TRACE(roots_read);
    w().state().cgi_bins_read = roots_read;
    m().existing_cgi_panel.visible = false;
    m().new_cgi_panel.visible = true;
    w().on_cgi_choice(m().existing_cgi_radio);
    EXPECT_TRUE(w().state().use_existing_cgi);
    EXPECT_EQ(m().existing_cgi_panel.visible, roots_read);
    EXPECT_EQ(m().new_cgi_panel.visible, !roots_read);
    w().on_cgi_choice(m().new_cgi_radio);
    EXPECT_FALSE(w().state().use_existing_cgi);
    EXPECT_FALSE(m().existing_cgi_panel.visible);
    EXPECT_TRUE(m().new_cgi_panel.visible);
  }
  m().cgi_dir_combo.set_items({"/a", "/b"});
  m().cgi_url_combo.set_items({"/cgi-a/", "/cgi-b/"});
  // With page 4 shown and the existing panel visible, a pick in either cgi list selects the same
  // row in the other.
  w().show_page(4);
  m().existing_cgi_panel.visible = true;
  ASSERT_TRUE(ui().pick(m().cgi_url_combo, 1));
  EXPECT_EQ(m().cgi_dir_combo.index(), 1);
  ASSERT_TRUE(ui().pick(m().cgi_dir_combo, 0));
  EXPECT_EQ(m().cgi_url_combo.index(), 0);
}

// The queued callback runs when the directory dialog is shown: OK puts the chosen directory's
// canonical path into the edit, and Cancel leaves the edit as it was.
TEST_F(WizardTest, DirectoryButtonsFillTheirEdits) {
  std::filesystem::create_directory(scratch.file("cgi"));
  ui().queue_dialog([&](forms::Form& dialog) {
    auto& d = w().directory_dialog();
    EXPECT_EQ(&dialog, &d.form);
    d.change_directory(scratch.file("cgi"));
    ui().press(d.ok_button);
  });
  w().show_page(4);
  m().existing_cgi_panel.visible = false;
  m().new_cgi_panel.visible = true;
  ASSERT_TRUE(ui().press(m().new_cgi_dir_button));
  EXPECT_EQ(m().new_cgi_dir_edit.text(), std::filesystem::canonical(scratch.file("cgi")).string());
  ui().queue_dialog([&](forms::Form&) { ui().press(w().directory_dialog().cancel_button); });
  ASSERT_TRUE(ui().press(m().new_cgi_dir_button));
  EXPECT_EQ(m().new_cgi_dir_edit.text(), std::filesystem::canonical(scratch.file("cgi")).string());
}

}  // namespace
}  // namespace installer::wizard
