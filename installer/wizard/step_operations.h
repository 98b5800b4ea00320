// The steps that do the installation's work, reached by the step machine.
//
// Each operation runs on the one thread with the wizard in hand: its state
// (`installer()`), the main form's components (`form()`), the buttons
// (`butt_en`, `butt_dis`), the status bar, message boxes, the directory
// dialog, setup.so's entry points, the event loop to wait on, and `finish` to
// end the program. The contract of each, as the step machine relies on it:
//   CheckServer         Step is 2: success shows p_2 and keeps Step; failure sets Step to 1.
//   ReadAliases         Step is 3: success shows p_3; failure sets Step to 2; for an unknown
//                       server it unpacks only and calls finish(0) on success.
//   InstallPackage      Step is 4: success shows p_4; failure sets Step to 3.
//   InstallCgi          Step is 5: success shows p_5 with "Finish"; failure sets Step to 4
//                       (or 3 with p_3 in front).
//   VerifyInstallation  Step is 6: success calls finish(0); failure sets Step to 5 or 4.
//   Extract             the fallback's unpacking into InstallDir: 0 unpacked (ExtractedCount
//                       set), 1 no write permission, 2 directory missing, 3 unpacking failed.
//   Abandon             the run ends unsuccessfully: what the steps wrote is undone.
// An operation never raises Step; it sets it back or leaves it.
#pragma once

namespace installer::wizard {

class Wizard;

class StepOperations {
public:
    virtual ~StepOperations() = default;
    virtual void CheckServer(Wizard& wizard) = 0;
    virtual void ReadAliases(Wizard& wizard) = 0;
    virtual void InstallPackage(Wizard& wizard) = 0;
    virtual void InstallCgi(Wizard& wizard) = 0;
    virtual void VerifyInstallation(Wizard& wizard) = 0;
    virtual int Extract(Wizard& wizard) = 0;
    // The run ends without success (Cancel, or an unattended run that could
    // not complete): undo what it wrote.
    virtual void Abandon(Wizard&) {}
};

}  // namespace installer::wizard
