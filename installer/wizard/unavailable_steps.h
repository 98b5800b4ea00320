// The step operations of a build that does not carry them yet: each one
// says in an error box which operation is missing and fails as its contract
// allows (Step set back, the page kept); the fallback's unpacking answers that
// it failed. The program uses these until the real operations are linked in.
#pragma once
#include "installer/wizard/step_operations.h"

namespace installer::wizard {

class UnavailableSteps : public StepOperations {
public:
    void CheckServer(Wizard& wizard) override;
    void ReadAliases(Wizard& wizard) override;
    void InstallPackage(Wizard& wizard) override;
    void InstallCgi(Wizard& wizard) override;
    void VerifyInstallation(Wizard& wizard) override;
    int Extract(Wizard& wizard) override;
};

}  // namespace installer::wizard
