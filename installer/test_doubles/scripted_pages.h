// Page operations for the wizard's tests that keep the contracts of the real
// ones (installer/wizard/page_operations.h) without doing any work.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "installer/wizard/messages.h"
#include "installer/wizard/wizard.h"

namespace installer::test_doubles {

using wizard::Wizard;

// Page operations that keep their contracts: each succeeds (shows its page)
// unless the test makes it fail, which sets the step back as the real one does.
struct ScriptedPages : wizard::PageOperations {
  std::vector<std::string> calls;
  std::map<std::string, int> fail_back_to;  // operation -> the step it sets on failure
  int extract_result = 0;

  bool run(Wizard& w, const std::string& name, int page, bool finish_caption = false) {
    calls.push_back(name);
    auto failure = fail_back_to.find(name);
    if (failure != fail_back_to.end()) {
      w.state().step = failure->second;
      w.show_page(failure->second);
      return false;
    }
    w.show_page(page);
    if (finish_caption) w.form().next_button.caption = wizard::text::kFinish;
    return true;
  }
  void find_server(Wizard& w) override { run(w, "find_server", 2); }
  void read_aliases(Wizard& w) override { run(w, "read_aliases", 3); }
  void install_package(Wizard& w) override { run(w, "install_package", 4); }
  void install_program(Wizard& w) override { run(w, "install_program", 5, true); }
  void finish_installation(Wizard& w) override {
    if (run(w, "finish_installation", 5)) w.end_run(wizard::kExitCompleted);
  }
  int unpack_only(Wizard& w, const std::string&) override {
    calls.push_back("unpack_only");
    EXPECT_FALSE(w.form().next_button.enabled) << "buttons are disabled while unpacking";
    return extract_result;
  }
};

}  // namespace installer::test_doubles
