/*
 * Drives a Wizard built on UnavailableSteps through a headless backend and checks both failure
 * paths. On the multi-user platform, the second Next reaches CheckServer, and the wizard stays on
 * page 1 with one error box. On another platform, the unpack-only Next shows Extract's box and
 * then the failure message, and Next stays enabled with no exit status.
 */
#include "installer/wizard/unavailable_steps.h"

#include <gtest/gtest.h>

#include "installer/forms/headless_backend.h"
#include "installer/forms/test_loop.h"
#include "installer/wizard/test_doubles/wizard_doubles.h"
#include "installer/wizard/wizard.h"
#include "tests/support/scratch_dir.h"

namespace installer::wizard {
namespace {

TEST(UnavailableSteps, MissingStepSaysSoAndKeepsThePage) {
    forms::TestLoop loop;
    forms::HeadlessBackend ui(loop);
    FixedMachine machine;
    UnavailableSteps steps;
    Wizard wizard(ui, machine, steps, std::string(SETUP_DOUBLE_COMPLETE_DIR) + "/installer");
    wizard.show();
    ASSERT_TRUE(ui.press(wizard.form().b_next));
    ui.type(wizard.form().ed_email, "a@b.c");
    ASSERT_TRUE(ui.press(wizard.form().b_next));
    EXPECT_EQ(wizard.installer().Step, 1);
    EXPECT_TRUE(wizard.form().pages[1]->visible);
    EXPECT_FALSE(wizard.form().pages[2]->visible);
    EXPECT_TRUE(wizard.form().b_next.enabled);
    ASSERT_EQ(ui.boxes().size(), 1u);
    EXPECT_EQ(ui.boxes()[0].text, "CheckServer is not in this build.");
    EXPECT_FALSE(ui.exit_status());
}

TEST(UnavailableSteps, FallbackUnpackingFailsAndStaysUsable) {
    forms::TestLoop loop;
    forms::HeadlessBackend ui(loop);
    FixedMachine machine;
    // The test relies on 1 differing from port::kMultiUserPlatform, which sends step 0 into
    // unpack-only mode on the verdict page.
    machine.platform = 1;
    UnavailableSteps steps;
    ScratchDir scratch;
    Wizard wizard(ui, machine, steps, scratch.file("installer"));
    wizard.show();
    ASSERT_TRUE(ui.press(wizard.form().b_next));
    wizard.form().ed_ex.set_text(scratch.path());
    ASSERT_TRUE(ui.press(wizard.form().b_next));
    ASSERT_EQ(ui.boxes().size(), 2u);
    EXPECT_EQ(ui.boxes()[0].text, "Extract is not in this build.");
    // The second box comes from the wizard's own handling of result 3, after the operation's box.
    EXPECT_EQ(ui.boxes()[1].text, "Can't unzip Tradewell from archive.");
    EXPECT_TRUE(wizard.form().b_next.enabled);
    EXPECT_FALSE(ui.exit_status());
}

}  // namespace
}  // namespace installer::wizard
