// `installer --answers FILE`: reads the answers file and runs the
// installation it describes (unattended_run.h) with the installation engine
// on a poll(2) event loop. A file that cannot be read or is refused
// (answers.h) is named on `print` with the reason, and the answer is 1
// before anything is done.
#pragma once
#include <optional>
#include <string>

#include "installer/engine/options.h"
#include "installer/port/machine.h"
#include "installer/unattended/answers.h"
#include "installer/unattended/unattended_run.h"

namespace installer::unattended {

// Reads and checks the file: the answers, or nothing after printing why.
std::optional<Answers> read_answers_file(const std::string& path, const Print& print);

// Puts server_config, report and admin_password of the answers into the
// installation's options; a value given both there and on the command line is refused
// (printed, false) unless the two are the same.
bool take_options(const Answers& answers, engine::InstallOptions& options, const Print& print);

// Runs the installation of the program at `program_path` (setup.so and
// data.tw lie beside it) on the answers; a run that does not complete is
// undone.
int run_answers(const Answers& answers, const engine::InstallOptions& options, const port::Machine& machine,
                const std::string& program_path, const Print& print);

}  // namespace installer::unattended
