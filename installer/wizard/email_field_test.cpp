// The e-mail field of the parameters page takes every character of an
// ordinary address, and beeps at each other one instead of dropping it
// silently.
#include <gtest/gtest.h>

#include <string>

#include "installer/engine/email_check.h"
#include "installer/forms/headless_backend.h"
#include "installer/test_doubles/test_loop.h"
#include "installer/wizard/main_form.h"

namespace installer::wizard {
namespace {

// Same setup as the e-mail field fixture above: the form is shown and the second page made visible
// before typing.
struct EmailField : ::testing::Test {
  test_doubles::TestLoop loop;
  forms::HeadlessBackend backend{loop};
  MainForm main{backend};
  void SetUp() override {
    backend.show_main(main.form);
    main.pages[0]->visible = false;
    main.pages[1]->visible = true;
  }
};

TEST_F(EmailField, TakesEveryKeyOfAnOrdinaryAddress) {
  // engine::kEmailKeys is typed whole as one text, followed by two addresses with a dot, a plus
  // and an apostrophe before the "@". None of them may lose a character or beep.
  for (const std::string& typed :
       {std::string(engine::kEmailKeys), std::string("first.last+tag@sub.example.org"), std::string("o'brien@x.ie")}) {
    main.email_edit.set_text("");
    const int beeps_before = backend.beeps();
    ASSERT_TRUE(backend.type(main.email_edit, typed)) << typed;
    EXPECT_EQ(main.email_edit.text(), typed);
    EXPECT_EQ(backend.beeps(), beeps_before) << typed;
  }
}

TEST_F(EmailField, BeepsAtKeysNoAddressHolds) {
  struct Case {
    const char* typed;
    const char* kept;
    int beeps;
  } cases[] = {
      {"my shop@example.com", "myshop@example.com", 1},
      {"\"a\"(b)<c>,d;e:f[g]\\h@x.y", "abcdefgh@x.y", 12},
      {"caf\xe9@x.y", "caf@x.y", 1},
  };
  for (const Case& c : cases) {
    main.email_edit.set_text("");
    const int beeps_before = backend.beeps();
    ASSERT_TRUE(backend.type(main.email_edit, c.typed)) << c.typed;
    EXPECT_EQ(main.email_edit.text(), c.kept) << c.typed;
    EXPECT_EQ(backend.beeps() - beeps_before, c.beeps) << c.typed;
  }
}

}  // namespace
}  // namespace installer::wizard
