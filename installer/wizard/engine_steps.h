// The wizard's step operations over the installation engine
// (installer/engine/installation.h): each reads the page being left into the
// plan, asks the engine for its step, and shows what the engine reports:
// the status texts in the status bar, the messages in boxes of their kind,
// the next page with what it lists, or the page the wizard goes back to.
// The buttons are disabled while a step runs and enabled on every way out
// that keeps the program running; an outcome that ends the run ends the
// program (0 when it was done, 1 when not).
//
// The engine is made at the first step, with setup.so's entry points that
// the welcome page loaded; the options seed the plan (configuration file,
// registry store, report endpoint, administrator password) and set how long
// a network probe waits.
#pragma once
#include <memory>

#include "installer/engine/installation.h"
#include "installer/engine/options.h"
#include "installer/engine/plan.h"
#include "installer/wizard/page_operations.h"

namespace installer::wizard {

class EngineSteps final : public PageOperations {
 public:
  explicit EngineSteps(const engine::InstallOptions& options);

  void find_server(Wizard& wizard) override;
  void read_aliases(Wizard& wizard) override;
  void install_package(Wizard& wizard) override;
  void install_program(Wizard& wizard) override;
  void finish_installation(Wizard& wizard) override;
  int unpack_only(Wizard& wizard, const std::string& directory) override;
  void abandon(Wizard& wizard) override;

  // The plan as the pages have built it so far.
  const engine::Plan& plan() const { return plan_; }

 private:
  engine::Installation& engine(Wizard& wizard);
  // Shows the outcome's messages; on failure sets the step back and shows its
  // page; answers whether the step went through (and the program goes on).
  bool show(Wizard& wizard, const engine::StepOutcome& outcome);

  double probe_wait_seconds_;
  engine::Plan plan_;
  std::unique_ptr<engine::Installation> engine_;
};

}  // namespace installer::wizard
