// installer: the setup wizard in a window, or, with --answers FILE, the same
// wizard without a screen, driven by an answers file.
#include <cstdio>
#include <string_view>

#include "installer/port/directories.h"
#include "installer/port/fltk_backend.h"
#include "installer/port/machine.h"
#include "installer/unattended/answers_file.h"
#include "installer/wizard/unavailable_steps.h"
#include "installer/wizard/wizard.h"

namespace {

void print_line(std::string_view text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const installer::port::Machine machine;
    installer::wizard::UnavailableSteps steps;
    if (argc == 3 && std::string_view(argv[1]) == "--answers") {
        const auto answers = installer::unattended::read_answers_file(argv[2], print_line);
        if (!answers) return installer::wizard::kExitAbandoned;
        return installer::unattended::run_answers(*answers, machine, steps, installer::port::program_path(),
                                                  print_line);
    }
    if (argc != 1) {
        std::fputs("usage: installer [--answers FILE]\n", stderr);
        return installer::wizard::kExitAbandoned;
    }
    installer::port::FltkBackend backend;
    installer::wizard::Wizard wizard(backend, machine, steps, installer::port::program_path());
    wizard.show();
    return backend.run();
}
