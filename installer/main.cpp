// installer: the setup wizard in a window.
//
//   installer [--server-config FILE] [--registry FILE] [--report HOST:PORT]
//
// The options are those of install_steps/install_options.h.
#include <cstdio>
#include <string>
#include <vector>

#include "installer/install_steps/install_options.h"
#include "installer/install_steps/install_steps.h"
#include "installer/port/directories.h"
#include "installer/port/fltk_backend.h"
#include "installer/port/machine.h"
#include "installer/wizard/wizard.h"

int main(int argc, char** argv) {
    installer::install_steps::InstallOptions options;
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    if (auto refused = installer::install_steps::parse_install_options(arguments, options)) {
        std::fprintf(stderr, "installer: cannot use the argument \"%s\"\n"
                             "usage: installer [--server-config FILE] [--registry FILE] [--report HOST:PORT]\n",
                     refused->c_str());
        return 2;
    }
    installer::port::FltkBackend backend;
    const installer::port::Machine machine;
    installer::install_steps::InstallSteps steps(options);
    installer::wizard::Wizard wizard(backend, machine, steps, installer::port::program_path());
    wizard.show();
    return backend.run();
}
