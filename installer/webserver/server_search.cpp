/*
 * Finds the process that listens on the chosen host and port and holds on to it only when its
 * program name is the one asked for. Each refusal names the place and ends with the same request
 * to name the configuration file.
 */
#include "installer/webserver/server_search.h"

namespace installer {
namespace {

constexpr std::string_view kNameTheConfiguration =
    "\n\rName its configuration file: server_config in the answers file, or --server-config";

// Turns a host and port into one place text: "localhost" and 80 give "localhost:80".
std::string place(const std::string& host, int port) { return host + ":" + std::to_string(port); }

}  // namespace

ServerSearch search_server(std::string_view program, const std::string& host, int port) {
  ServerSearch search;
  // A port of 0 or less is not searched at all and is reported as nothing listening there.
  search.process = port > 0 ? port::process_listening_on(host, port) : std::nullopt;
  if (!search.process) {
    search.refused = "Setup can't find the " + std::string(program) + " process listening on " + place(host, port) +
                     std::string(kNameTheConfiguration);
  } else if (port::program_name(*search.process) != program) {
    search.refused = "The program listening on " + place(host, port) + " is " + port::program_name(*search.process) +
                     ", not " + std::string(program) + std::string(kNameTheConfiguration);
    // The wrong program's process is dropped, so callers see no process and read why in refused.
    search.process.reset();
  }
  return search;
}

std::string configuration_not_told(std::string_view program, const std::string& host, int port) {
  return "The " + std::string(program) + " listening on " + place(host, port) +
         " does not tell where its configuration lies" + std::string(kNameTheConfiguration);
}

}  // namespace installer
