#include "installer/wizard/unavailable_steps.h"

#include <string>

#include "installer/wizard/wizard.h"

namespace installer::wizard {

namespace {

constexpr int kUnpackingFailed = 3;

void unavailable(Wizard& wizard, const char* operation) {
    Installer& s = wizard.installer();
    s.Step = s.Step - 1;
    wizard.backPanels();
    // b_nextClick clears the status bar after a step; keep the word for the
    // user until the next press.
    wizard.event_loop().add_timer(0, [&wizard, text = std::string(operation) + " is not in this build"] {
        wizard.status(text);
    });
}

}  // namespace

void UnavailableSteps::CheckServer(Wizard& wizard) { unavailable(wizard, "CheckServer"); }
void UnavailableSteps::ReadAliases(Wizard& wizard) { unavailable(wizard, "ReadAliases"); }
void UnavailableSteps::InstallPackage(Wizard& wizard) { unavailable(wizard, "InstallPackage"); }
void UnavailableSteps::InstallCgi(Wizard& wizard) { unavailable(wizard, "InstallCgi"); }
void UnavailableSteps::VerifyInstallation(Wizard& wizard) { unavailable(wizard, "VerifyInstallation"); }

int UnavailableSteps::Extract(Wizard& wizard) {
    wizard.event_loop().add_timer(0, [&wizard] { wizard.status("Extract is not in this build"); });
    return kUnpackingFailed;
}

}  // namespace installer::wizard
