// installer: the setup wizard in a window.
#include "installer/port/directories.h"
#include "installer/port/fltk_backend.h"
#include "installer/port/machine.h"
#include "installer/wizard/unavailable_steps.h"
#include "installer/wizard/wizard.h"

int main() {
    installer::port::FltkBackend backend;
    const installer::port::Machine machine;
    installer::wizard::UnavailableSteps steps;
    installer::wizard::Wizard wizard(backend, machine, steps, installer::port::program_path());
    wizard.show();
    return backend.run();
}
