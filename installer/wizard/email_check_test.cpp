#include "installer/wizard/email_check.h"

#include <gtest/gtest.h>

namespace installer::wizard {
namespace {

TEST(IsValidEmail, AtSignThenDotTwoPlacesLater) {
    struct Case {
        const char* address;
        bool valid;
    } cases[] = {
        {"a@b.c", true},
        {"admin@example.com", true},
        {"a@bc.", true},
        {"first.last@example.com", false},   // the first dot comes before the at sign
        {"a.b@c.d", false},
        {"@b.c", false},
        {"a@.c", false},
        {"a@b", false},
        {"ab.c", false},
        {"", false},
        {"a@@b.c", true},                    // the key filter allows it; the check does not look further
    };
    for (const Case& c : cases) EXPECT_EQ(IsValidEmail(c.address), c.valid) << c.address;
}

}  // namespace
}  // namespace installer::wizard
