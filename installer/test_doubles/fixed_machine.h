// A machine with fixed answers for the installer's tests: the multi-user
// platform unless told otherwise, and names from a small table instead of
// the resolver.
#pragma once
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "installer/port/machine.h"

namespace installer::test_doubles {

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

}  // namespace installer::test_doubles
