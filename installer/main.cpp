// installer: the setup wizard in a window, or, with --answers FILE first, the
// same wizard without a screen, driven by an answers file.
//
//   installer [--server-config FILE] [--registry FILE] [--report HOST:PORT]
//   installer --answers FILE [the same options]
//
// The options are those of engine/options.h; the answers
// file may give server_config and report itself (unattended/answers.h).
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "installer/engine/options.h"
#include "installer/port/directories.h"
#include "installer/port/machine.h"
#include "installer/unattended/answers_file.h"
#include "installer/window/fltk_backend.h"
#include "installer/wizard/engine_steps.h"
#include "installer/wizard/wizard.h"

namespace {

void print_line(std::string_view text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
  std::fputc('\n', stdout);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> arguments(argv + 1, argv + argc);
  std::optional<std::string> answers_file;
  if (arguments.size() >= 2 && arguments[0] == "--answers") {
    answers_file = arguments[1];
    arguments.erase(arguments.begin(), arguments.begin() + 2);
  }
  installer::engine::InstallOptions options;
  if (auto refused = installer::engine::parse_install_options(arguments, options)) {
    std::fprintf(stderr,
                 "installer: cannot use the argument \"%s\"\n"
                 "usage: installer [--answers FILE] [--server-config FILE] [--registry FILE] "
                 "[--report HOST:PORT]\n",
                 refused->c_str());
    return 2;
  }
  const installer::port::Machine machine;
  if (answers_file) {
    const auto answers = installer::unattended::read_answers_file(*answers_file, print_line);
    if (!answers || !installer::unattended::take_options(*answers, options, print_line)) {
      return installer::wizard::kExitAbandoned;
    }
    return installer::unattended::run_answers(*answers, options, machine, installer::port::program_path(), print_line);
  }
  installer::window::FltkBackend backend;
  installer::wizard::EngineSteps steps(options);
  installer::wizard::Wizard wizard(backend, machine, steps, installer::port::program_path());
  wizard.show();
  return backend.run();
}
