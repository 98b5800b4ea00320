/*
 * Wraps the parser for the command line. read_answers_file loads and checks the file, take_options
 * merges three of its keys into the install options, and run_answers builds the engine on a poll
 * event loop and hands everything to run_unattended. Each failure is printed and turned into
 * nothing or false.
 */
#include "installer/unattended/answers_file.h"

#include "installer/engine/installation.h"
#include "installer/port/config_files.h"
#include "installer/port/directories.h"
#include "installer/port/poll_event_loop.h"

namespace installer::unattended {

namespace {

// Far more than any answers file needs; a larger file is not one.
constexpr std::size_t kMaxAnswersSize = 64 * 1024;

}  // namespace

std::optional<Answers> read_answers_file(const std::string& path, const Print& print) {
  const std::optional<std::string> text = port::read_whole_file(path);
  if (!text) {
    print("unattended: cannot read the answers file " + path);
    return std::nullopt;
  }
  // The whole file is read before its size is checked; a larger one is refused before parsing.
  if (text->size() > kMaxAnswersSize) {
    print("unattended: the answers file " + path + " is larger than 64 KiB");
    return std::nullopt;
  }
  ParsedAnswers parsed = parse_answers(*text);
  if (!parsed.answers) print(path + ": " + parsed.error);
  return std::move(parsed.answers);
}

bool take_options(const Answers& answers, engine::InstallOptions& options, const Print& print) {
  const struct {
    const std::optional<std::string>& answer;
    std::string& option;
    const char* key;
  } pairs[] = {{answers.server_config, options.server_config, "server_config"},
               {answers.report, options.report, "report"},
               {answers.admin_password, options.admin_password, "admin_password"}};
  for (const auto& pair : pairs) {
    if (!pair.answer) continue;
    // An empty option counts as not given on the command line; on a conflict the loop returns at
    // once, so pairs before it have already been copied.
    if (!pair.option.empty() && pair.option != *pair.answer) {
      print(std::string("unattended: ") + pair.key + " is given on the command line as \"" + pair.option +
            "\" and in the answers file as \"" + *pair.answer + "\"");
      return false;
    }
    pair.option = *pair.answer;
  }
  return true;
}

int run_answers(const Answers& answers, const engine::InstallOptions& options, const port::Machine& machine,
                const std::string& program_path, const Print& print) {
  port::PollEventLoop loop;
  const std::string setup_dir = port::directory_part(program_path);
  // The maker captures the loop and options by reference, so each engine it makes uses this
  // function's loop, which lives until run_unattended returns.
  const EngineMaker make_engine = [&](const port::SetupEntryPoints& setup, engine::StatusSink status) {
    return std::make_unique<engine::Installation>(loop, setup, std::move(status), options.probe_wait_seconds);
  };
  return run_unattended(answers, engine::starting_plan(options, setup_dir), machine, setup_dir, make_engine, print);
}

}  // namespace installer::unattended
