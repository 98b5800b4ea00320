/*
 * Implements every step operation as a failure. An error box names the operation, then the step
 * goes back by one and the panels are redrawn for it. Extract instead answers with the
 * unpacking-failed code 3.
 */
#include "installer/wizard/unavailable_steps.h"

#include <string>

#include "installer/wizard/wizard.h"

namespace installer::wizard {

namespace {

constexpr int kUnpackingFailed = 3;

void say_missing(Wizard& wizard, const char* operation) {
    wizard.error(std::string(operation) + " is not in this build.");
}

void unavailable(Wizard& wizard, const char* operation) {
    say_missing(wizard, operation);
    Installer& s = wizard.installer();
    // The machine has just raised the step, so taking one off, e.g. 2 back to 1, returns to the
    // page shown before Next, as each failure in the contract allows.
    s.Step = s.Step - 1;
    wizard.backPanels();
}

}  // namespace

void UnavailableSteps::CheckServer(Wizard& wizard) { unavailable(wizard, "CheckServer"); }
void UnavailableSteps::ReadAliases(Wizard& wizard) { unavailable(wizard, "ReadAliases"); }
void UnavailableSteps::InstallPackage(Wizard& wizard) { unavailable(wizard, "InstallPackage"); }
void UnavailableSteps::InstallCgi(Wizard& wizard) { unavailable(wizard, "InstallCgi"); }
void UnavailableSteps::VerifyInstallation(Wizard& wizard) { unavailable(wizard, "VerifyInstallation"); }

int UnavailableSteps::Extract(Wizard& wizard) {
    say_missing(wizard, "Extract");
    return kUnpackingFailed;
}

}  // namespace installer::wizard
