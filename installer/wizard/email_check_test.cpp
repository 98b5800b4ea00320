/*
 * Runs one table of addresses through EmailProblem and IsValidEmail. Each entry is either
 * ordinary, with no problem, or paired with the sentence EmailProblem must give, and IsValidEmail
 * must accept exactly the ordinary ones. A fixture that shows the main form's second page types
 * every ordinary address into the e-mail field, expecting it kept whole with no beep. It also
 * types texts with characters no address holds, expecting each such character dropped with one
 * beep.
 */
#include "installer/wizard/email_check.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "installer/forms/headless_backend.h"
#include "installer/forms/test_loop.h"
#include "installer/wizard/main_form.h"

namespace installer::wizard {
namespace {

// Used whole and shortened by one to test both sides of the limits: a 64-character local part
// passes and 65 fails, a 63-character domain label passes and 64 fails.
const std::string kLongLabel(64, 'a');  // one more than a domain label may hold

struct AddressCase {
    std::string address;
    std::optional<std::string> problem;  // nothing: an ordinary address
};

// The final entry is 2 + 251 + 2 = 255 characters, one over the limit its message names.
const AddressCase kAddresses[] = {
    {"admin@my-shop.com", std::nullopt},
    {"first.last+tag@sub.example.org", std::nullopt},
    {"o'brien@example.ie", std::nullopt},
    {"a@b.c", std::nullopt},
    {"user_name@example.com", std::nullopt},
    {"!#$%&'*+-/=?^_`{|}~@example.com", std::nullopt},
    {"x@a-b-c.d-e", std::nullopt},
    {"x@123.example", std::nullopt},
    {"", "It is empty."},
    {"admin.example.com", "It has no \"@\"."},
    {"a@@b.c", "It has more than one \"@\"."},
    {"a@b@c.d", "It has more than one \"@\"."},
    {"@x.y", "Nothing stands before the \"@\"."},
    {"a@", "Nothing stands after the \"@\"."},
    {"a@localhost", "The part after the \"@\" has no dot."},
    {"my shop@example.com", "The part before the \"@\" holds a blank."},
    {"a,b@example.com", "The part before the \"@\" holds \",\"."},
    {"\"quoted\"@example.com", "The part before the \"@\" holds \"\"\"."},
    {"caf\xe9@example.com", "The part before the \"@\" holds the byte E9 (hexadecimal)."},
    {".a@example.com", "A dot stands first or last before the \"@\", or next to another dot."},
    {"a.@example.com", "A dot stands first or last before the \"@\", or next to another dot."},
    {"a..b@example.com", "A dot stands first or last before the \"@\", or next to another dot."},
    {"a@my_shop.com", "The part after the \"@\" holds \"_\"."},
    {"a@[127.0.0.1]", "The part after the \"@\" holds \"[\"."},
    {"a@.example.com", "A dot stands first or last after the \"@\", or next to another dot."},
    {"a@example.com.", "A dot stands first or last after the \"@\", or next to another dot."},
    {"a@example..com", "A dot stands first or last after the \"@\", or next to another dot."},
    {"a@-shop.com", "A name between dots after the \"@\" begins or ends with \"-\"."},
    {"a@shop-.com", "A name between dots after the \"@\" begins or ends with \"-\"."},
    {"a@shop.com-", "A name between dots after the \"@\" begins or ends with \"-\"."},
    {"a@" + kLongLabel + ".com", "A name between dots after the \"@\" is longer than 63 characters."},
    {"a@" + kLongLabel.substr(1) + ".com", std::nullopt},
    {kLongLabel + "a@example.com", "The part before the \"@\" is longer than 64 characters."},
    {kLongLabel + "@example.com", std::nullopt},
    {"a@" + std::string(251, 'b') + ".c", "It is longer than 254 characters."},
};

TEST(EmailProblem, AcceptsOrdinaryAddressesAndNamesWhatIsWrongWithOthers) {
    for (const AddressCase& c : kAddresses) {
        EXPECT_EQ(EmailProblem(c.address), c.problem) << c.address;
        // The two functions must agree: valid exactly when there is no problem.
        EXPECT_EQ(IsValidEmail(c.address), !c.problem) << c.address;
    }
}

// The field of the parameters page takes every character of an ordinary
// address, and beeps at each other one instead of dropping it silently.
struct EmailField : ::testing::Test {
    forms::TestLoop loop;
    forms::HeadlessBackend backend{loop};
    MainForm main{backend};
    void SetUp() override {
        backend.show_main(main.form);
        // Makes the second page the visible one before any typing.
        main.pages[0]->visible = false;
        main.pages[1]->visible = true;
    }
};

TEST_F(EmailField, TakesEveryKeyOfAnOrdinaryAddress) {
    for (const AddressCase& c : kAddresses) {
        // Entries with a problem are skipped. Beeps are counted before and after, so each address
        // must add none.
        if (c.problem) continue;
        main.email_edit.set_text("");
        const int beeps_before = backend.beeps();
        ASSERT_TRUE(backend.type(main.email_edit, c.address)) << c.address;
        EXPECT_EQ(main.email_edit.text(), c.address);
        EXPECT_EQ(backend.beeps(), beeps_before) << c.address;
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
