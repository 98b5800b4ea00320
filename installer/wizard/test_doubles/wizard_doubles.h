// Test doubles of the wizard's surroundings, shared by the headless and the
// window tests: a machine with fixed answers and step operations that keep
// their contracts.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "installer/port/machine.h"
#include "installer/wizard/messages.h"
#include "installer/wizard/wizard.h"

namespace installer::wizard {

// A machine with fixed answers: the multi-user platform unless told
// otherwise, and names from a small table instead of the resolver.
struct FixedMachine : port::Machine {
    int platform = port::kMultiUserPlatform;
    bool sockets = true;
    std::optional<std::string> host = "shop";
    std::map<std::string, std::vector<std::string>> addresses{{"shop", {"192.0.2.1", "192.0.2.2", "192.0.2.3"}}};
    std::map<std::string, std::string> names{{"192.0.2.1", "www.example.com"}, {"192.0.2.3", "shop.example.com"}};

    int platform_id() const override { return platform; }
    bool start_sockets() const override { return sockets; }
    std::optional<std::string> host_name() const override { return host; }
    std::vector<std::string> ipv4_addresses(const std::string& name) const override {
        auto it = addresses.find(name);
        return it == addresses.end() ? std::vector<std::string>{} : it->second;
    }
    std::optional<std::string> name_of_address(const std::string& address) const override {
        auto it = names.find(address);
        if (it == names.end()) return std::nullopt;
        return it->second;
    }
};

// Page operations that keep their contracts: each succeeds (shows its page)
// unless the test makes it fail, which sets the step back as the real one does.
struct ScriptedPages : PageOperations {
    std::vector<std::string> calls;
    std::map<std::string, int> fail_back_to;   // operation -> the step it sets on failure
    int extract_result = 0;
    int extracted = 145;

    bool run(Wizard& w, const std::string& name, int page, bool finish_caption = false) {
        calls.push_back(name);
        auto failure = fail_back_to.find(name);
        if (failure != fail_back_to.end()) {
            w.state().step = failure->second;
            w.show_page(failure->second);
            return false;
        }
        w.show_page(page);
        if (finish_caption) w.form().next_button.caption = text::kFinish;
        return true;
    }
    void find_server(Wizard& w) override { run(w, "find_server", 2); }
    void read_aliases(Wizard& w) override { run(w, "read_aliases", 3); }
    void install_package(Wizard& w) override { run(w, "install_package", 4); }
    void install_program(Wizard& w) override { run(w, "install_program", 5, true); }
    void finish_installation(Wizard& w) override {
        if (run(w, "finish_installation", 5)) w.end_run(kExitCompleted);
    }
    int unpack_only(Wizard& w, const std::string&) override {
        calls.push_back("unpack_only");
        EXPECT_FALSE(w.form().next_button.enabled) << "buttons are disabled while unpacking";
        w.state().extracted_count = extracted;
        return extract_result;
    }
};

}  // namespace installer::wizard
