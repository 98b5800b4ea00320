// What an installation is told from outside its plan's pages: where the web
// server's configuration and the registry store lie, where the installation
// report goes, and how long a network probe may wait.
//
//   server_config  the web server's main configuration file (lighttpd.conf or
//                  apache2.conf); empty: the one the running server was
//                  started with, else Debian's default.
//   registry       the registry store of the Windows server family; empty:
//                  TRADEWELL_REGISTRY, else the store's default location.
//   report         "host:port" of the installation report's collector; empty:
//                  no report is sent.
//   admin_password the sample shops' administrator password; empty: the
//                  installation makes one (never from the command line, where
//                  every local user could read it).
//
// `starting_plan` is the plan (installer/engine/plan.h) they begin: the
// configuration file, registry store, report endpoint and administrator
// password, and the package archive "data.tw" in `program_directory`.
//
// `parse_install_options` reads them from the command line as
// "--server-config FILE", "--registry FILE" and "--report HOST:PORT" (each
// also as "--name=value"); it answers the text of the first argument it
// refuses (unknown, or its value missing or empty), nothing when every
// argument was taken. Arguments it does not know are refused, not skipped.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "installer/engine/plan.h"
#include "installer/probes/probe_wait.h"

namespace installer::engine {

struct InstallOptions {
  std::string server_config;
  std::string registry;
  std::string report;
  std::string admin_password;
  double probe_wait_seconds = probes::kDefaultProbeWaitSeconds;
};

engine::Plan starting_plan(const InstallOptions& options, const std::string& program_directory);

std::optional<std::string> parse_install_options(const std::vector<std::string>& arguments, InstallOptions& options);

}  // namespace installer::engine
