// An unattended installation: the plan (installer/engine/plan.h) built
// straight from an answers file and carried out by the installation engine,
// with no window.
//
// The run takes the wizard's pages in their order and makes the checks the
// wizard makes on them. The welcome page: a platform the installer cannot
// install on only unpacks, into extract_dir; otherwise the sockets must start
// and setup.so (beside the program) must load, and the engine is made with
// its entry points. Page 1: host (default: the first name of this computer),
// port (default 80), email, which must be an ordinary address. Page 2: the
// server found there, or, for a server the installer does not know, only the
// unpacking into extract_dir. Page 3: alias = existing picks the server's
// alias by alias_url, which must take the shop's files and whose directory
// must exist; install_dir, when given, is that directory or one below it;
// alias = new takes alias_url and alias_dir. Page 4: web_user (default: the
// server's account), then cgi = existing picks the server's cgi-bin by
// cgi_url, cgi = new takes cgi_url and cgi_dir. Page 5: the verification.
// Directories are taken as they resolve (links, "." and ".." resolved) and
// must exist.
//
// Everything a person would read is printed, line by line: each status text,
// every message, the server's verdict, the address to try and the
// administrator password on the finish page. The answer is 0 when the
// installation, or an unknown server's unpacking, is complete, else 1: when
// a check fails, a key the page needs is missing, a row is not there, or a
// step fails; the last line then says where the run stopped and why (after
// the messages of the failure). A run that does not complete is abandoned:
// what it wrote is undone. A run never waits for a choice.
#pragma once
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "installer/engine/plan.h"
#include "installer/engine/steps.h"
#include "installer/port/machine.h"
#include "installer/port/setup_library.h"
#include "installer/unattended/answers.h"

namespace installer::unattended {

// Takes one piece of text for the transcript, without its final line break.
using Print = std::function<void(std::string_view text)>;

// Makes the engine with setup.so's entry points (none on a platform that
// only unpacks) and the sink for its status texts.
using EngineMaker =
    std::function<std::unique_ptr<engine::Steps>(const port::SetupEntryPoints& setup, engine::StatusSink status)>;

// `plan` holds what the command line gave (server configuration, registry,
// report, administrator password) and the archive beside the program in
// `setup_dir`, the directory setup.so is loaded from.
int run_unattended(const Answers& answers, engine::Plan plan, const port::Machine& machine,
                   const std::string& setup_dir, const EngineMaker& make_engine, const Print& print);

}  // namespace installer::unattended
