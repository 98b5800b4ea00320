// `installer --answers FILE`: reads the answers file, builds the wizard on
// the printing headless backend with a poll(2) event loop and the given step
// operations, and runs it (unattended_run.h). A file that cannot be read or
// is refused (answers.h) is named on `print` with the reason, and the answer
// is 1 before the wizard starts.
#pragma once
#include <string>

#include "installer/install_steps/install_options.h"
#include "installer/port/machine.h"
#include "installer/unattended/answers.h"
#include "installer/unattended/printing_backend.h"
#include "installer/wizard/step_operations.h"

namespace installer::unattended {

// Reads and checks the file: the answers, or nothing after printing why.
std::optional<Answers> read_answers_file(const std::string& path, const Print& print);

// Puts server_config, report and admin_password of the answers into the
// installing steps' options; a value given both there and on the command line is refused
// (printed, false) unless the two are the same.
bool take_options(const Answers& answers, install_steps::InstallOptions& options, const Print& print);

// Runs the wizard of the program at `program_path` on the answers; a run that
// does not complete is abandoned (StepOperations::Abandon): what it wrote is undone.
int run_answers(const Answers& answers, const port::Machine& machine, wizard::StepOperations& operations,
                const std::string& program_path, const Print& print);

}  // namespace installer::unattended
