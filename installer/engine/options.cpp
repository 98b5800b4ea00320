/*
 * Turns the command line into InstallOptions and those options into the plan an installation
 * starts from. parse_install_options walks the arguments once and matches each against a fixed
 * table of option names, each entry pointing at the InstallOptions field it fills. starting_plan
 * then copies the fields into a fresh Plan and adds the archive path.
 */
#include "installer/engine/options.h"

#include <string_view>

namespace installer::engine {

namespace {

// Pairs an option's spelling with a pointer to the InstallOptions member it sets, so a single loop
// can fill any of the fields.
struct OptionName {
  std::string_view name;
  std::string InstallOptions::*field;
};

// Only these three names are accepted; admin_password and probe_wait_seconds have no entry and
// cannot be set here.
constexpr OptionName kOptions[] = {
    {"--server-config", &InstallOptions::server_config},
    {"--registry", &InstallOptions::registry},
    {"--report", &InstallOptions::report},
};

}  // namespace

engine::Plan starting_plan(const InstallOptions& options, const std::string& program_directory) {
  engine::Plan plan;
  plan.server_config = options.server_config;
  plan.registry = options.registry;
  plan.report = options.report;
  plan.admin_password = options.admin_password;
  // The archive sits beside the program: directory "/opt/tradewell" gives
  // "/opt/tradewell/data.tw". Fields not set here keep Plan's defaults.
  plan.archive = program_directory + "/data.tw";
  return plan;
}

std::optional<std::string> parse_install_options(const std::vector<std::string>& arguments, InstallOptions& options) {
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const OptionName* match = nullptr;
    std::optional<std::string> value;
    for (const OptionName& option : kOptions) {
      if (argument == option.name) {
        match = &option;
        // The separate form consumes the next argument by advancing i, so that argument is not
        // read again as an option. With no next argument, value stays empty and the option is
        // refused.
        if (i + 1 < arguments.size()) value = arguments[++i];
      } else if (argument.size() > option.name.size() && argument.starts_with(option.name) &&
                 argument[option.name.size()] == '=') {
        // Matches only when '=' directly follows the name, so "--server-configx=1" does not count
        // as "--server-config".
        match = &option;
        value = argument.substr(option.name.size() + 1);
      }
      if (match != nullptr) break;
    }
    // Returns the argument as typed, for example "--report=" when the value is empty. Fields set
    // by earlier arguments stay set.
    if (match == nullptr || !value || value->empty()) return argument;
    // A repeated option overwrites the value that came before it.
    options.*(match->field) = *value;
  }
  return std::nullopt;
}

}  // namespace installer::engine
