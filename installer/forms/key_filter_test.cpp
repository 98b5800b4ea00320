/*
 * Tests the key filter first as plain functions, through tables of cases, and then through a
 * validating edit on a headless form. On the form, refused typed keys beep, pastes are filtered, a
 * rule change refilters the text, and a hidden or disabled edit refuses input. Message line breaks
 * are checked last.
 */
#include "installer/forms/key_filter.h"

#include <gtest/gtest.h>

#include "installer/forms/form.h"
#include "installer/forms/headless_backend.h"
#include "installer/test_doubles/test_loop.h"

namespace installer::forms {
namespace {

constexpr const char* kDigits = "0123456789";
// Letters, digits, "@" and ".": a set with gaps, so that both sides show.
constexpr const char* kLettersDigitsAtDot = "1234567890qwertyuioplkjhgfdsazxcvbnmQWERTYUIOPLKJHGFDSAZXCVBNM@.";

// An empty key set separates the two modes: forbidden keeps the text whole, % and @ included,
// while allowed keeps nothing.
TEST(KeyFilter, FilterKeepsAllowedOrDropsForbidden) {
  struct Case {
    const char* keys;
    UseKeys use;
    const char* text;
    const char* kept;
  } cases[] = {
      {kDigits, UseKeys::allowed, "8 0a8-0", "8080"},
      {kDigits, UseKeys::allowed, "", ""},
      {kDigits, UseKeys::allowed, "abc", ""},
      {kDigits, UseKeys::forbidden, "a1b2c3", "abc"},
      {kLettersDigitsAtDot, UseKeys::allowed, "jo e_x-y@h.com", "joexy@h.com"},
      {"", UseKeys::forbidden, "any text %s @C", "any text %s @C"},
      {"", UseKeys::allowed, "any", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(filter_text(c.text, KeyRule{c.keys, c.use}), c.kept) << c.text;
  }
}

// Each before state is text, caret, selection start and length. For example, "12345" with a
// selection of length 3 starting at 1 loses "234", and the caret moves to 1 whatever it was
// before.
TEST(KeyFilter, KeyPressesOnTextCaretAndSelection) {
  const KeyRule digits{kDigits, UseKeys::allowed};
  struct Case {
    const char* name;
    EditState before;
    char key;
    KeyOutcome outcome;
    const char* text;
    std::size_t caret;
  } cases[] = {
      {"allowed key at caret", {"8080", 2, 2, 0}, '1', KeyOutcome::inserted, "80180", 3},
      {"allowed key replaces selection", {"8080", 3, 1, 2}, '5', KeyOutcome::inserted, "850", 2},
      {"refused letter keeps digits", {"80", 1, 1, 0}, 'a', KeyOutcome::refused, "80", 1},
      {"backspace deletes selection", {"12345", 4, 1, 3}, kBackspace, KeyOutcome::erased, "15", 1},
      {"backspace deletes before caret", {"12345", 3, 3, 0}, kBackspace, KeyOutcome::erased, "1245", 2},
      {"backspace at end", {"12", 2, 2, 0}, kBackspace, KeyOutcome::erased, "1", 1},
      {"backspace at start does nothing", {"12", 0, 0, 0}, kBackspace, KeyOutcome::nothing, "12", 0},
      {"backspace on empty text", {"", 0, 0, 0}, kBackspace, KeyOutcome::nothing, "", 0},
  };
  for (const Case& c : cases) {
    EditState edit = c.before;
    EXPECT_EQ(apply_key(edit, c.key, digits), c.outcome) << c.name;
    EXPECT_EQ(edit.text, c.text) << c.name;
    EXPECT_EQ(edit.caret, c.caret) << c.name;
  }
}

struct EditFixture : ::testing::Test {
  test_doubles::TestLoop loop;
  HeadlessBackend backend{loop};
  Form form{backend, "f", "f", {0, 0, 100, 100}};
  // Members are built in order: loop, backend, form, then the edit the form adds.
  ValidatingEdit& edit = form.add<ValidatingEdit>(form, Kind::validating_edit, "ed", {0, 0, 50, 20});
  int changes = 0;
  void SetUp() override {
    edit.set_use_keys(UseKeys::allowed);
    edit.on_change = [this] { ++changes; };
  }
};

TEST_F(EditFixture, TypedKeysAreFilteredWithABeepEach) {
  edit.set_keys(kLettersDigitsAtDot);
  ASSERT_TRUE(backend.type(edit, "a b-c_d@e.f"));
  EXPECT_EQ(edit.text(), "abcd@e.f");
  // The space, '-' and '_' are refused with one beep each, and each of the eight kept keys raises
  // on_change once.
  EXPECT_EQ(backend.beeps(), 3);
  EXPECT_EQ(changes, 8);
}

TEST_F(EditFixture, PasteKeepsOnlyAllowedInOrder) {
  edit.set_keys(kDigits);
  backend.type(edit, "12");
  edit.place_caret(1);
  ASSERT_TRUE(backend.paste(edit, " 3 4x5 "));
  // After typing "12" with the caret at 1, the paste keeps "345" and inserts it after the "1". The
  // caret ends after the pasted text, at 4, and a paste never beeps.
  EXPECT_EQ(edit.text(), "13452");
  EXPECT_EQ(edit.state().caret, 4u);
  EXPECT_EQ(backend.beeps(), 0);
}

TEST_F(EditFixture, SettingTheRuleFiltersTheCurrentText) {
  edit.set_keys("");
  edit.set_use_keys(UseKeys::forbidden);
  edit.set_text("a1b2");
  edit.set_keys("0123456789");
  // Setting the keys under forbidden drops the digits; switching to allowed then drops the letters
  // too.
  EXPECT_EQ(edit.text(), "ab");
  edit.set_use_keys(UseKeys::allowed);
  EXPECT_EQ(edit.text(), "");
}

TEST_F(EditFixture, DisabledOrHiddenEditTakesNoKeys) {
  edit.set_keys(kDigits);
  edit.enabled = false;
  EXPECT_FALSE(backend.type(edit, "1"));
  edit.enabled = true;
  // Hiding the form, not the edit, is enough for the paste to be refused.
  form.visible = false;
  EXPECT_FALSE(backend.paste(edit, "1"));
  EXPECT_EQ(edit.text(), "");
}

TEST(MessageLines, LineBreakPairsBecomeOneBreak) {
  // A "\n\r" pair counts as one break, as do "\r\n", a lone "\n" and a lone "\r". Text holding %
  // and @ passes through unchanged.
  EXPECT_EQ(message_lines("a\n\rb"), "a\nb");
  EXPECT_EQ(message_lines("a\n\r\n\rb"), "a\n\nb");
  EXPECT_EQ(message_lines("a\r\nb\nc\rd"), "a\nb\nc\nd");
  EXPECT_EQ(message_lines("100% @C"), "100% @C");
}

}  // namespace
}  // namespace installer::forms
