/*
 * Carries an unattended installation through the wizard's pages in order and answers 0 or 1.
 * run_unattended builds a Run that holds references to the answers, the plan, the machine and the
 * print sink. go() makes the engine, then calls parameters, server, alias, cgi_bin and
 * verification in turn. Each of these fills fields of the plan before asking the engine for its
 * page's step, and returns false to end the run. stop() prints the closing "unattended:" line and
 * sets the failing status. installed_ carries the package step's result from alias() into
 * cgi_bin().
 */
#include "installer/unattended/unattended_run.h"

#include <optional>
#include <string>
#include <vector>

#include "installer/engine/email_check.h"
#include "installer/engine/messages.h"
#include "installer/engine/root_lists.h"
#include "installer/engine/step_checks.h"
#include "installer/forms/backend.h"
#include "installer/port/directories.h"

namespace installer::unattended {

namespace {

// The exit statuses of run_unattended; status_ starts at kNotCompleted, so any path that never
// sets kCompleted fails.
constexpr int kCompleted = 0;
constexpr int kNotCompleted = 1;

// What each page of the wizard is about, for the line that says where a run stopped.
constexpr const char* kPageTopics[] = {"the welcome page",
                                       "the web server and the administrator's address",
                                       "the web server found",
                                       "the installation directory",
                                       "the cgi-bin and the web user",
                                       "the verification"};

// One run over the pages. Each page answers true to go on; false when the
// run is over, with `status_` holding the exit status.
class Run {
 public:
  Run(const Answers& answers, engine::Plan& plan, const port::Machine& machine, const Print& print)
      : a_(answers), plan_(plan), machine_(machine), print_(print) {}

  int go(const std::string& setup_dir, const EngineMaker& make_engine) {
    // Empty status texts are dropped, so the transcript gets no blank lines from them.
    const engine::StatusSink status = [this](std::string_view text) {
      if (!text.empty()) print_(forms::message_lines(text));
    };
    port::SetupEntryPoints setup;
    // On another platform no setup library is loaded: the engine gets empty entry points and can
    // only unpack.
    if (machine_.platform_id() != port::kMultiUserPlatform) {
      print_(engine::kOtherPlatform);
      engine_ = make_engine(setup, status);
      unpack_only_here();
      return status_;
    }
    // The order matters: the engine is made only after the sockets start and the entry points are
    // loaded into `setup`.
    if (!machine_.start_sockets()) return stop_with(engine::kNoTcpIp, "TCP/IP is needed");
    if (!port::load_setup_library(setup_dir, setup))
      return stop_with(engine::kNoSetupLibrary, "setup.so is needed beside the program");
    engine_ = make_engine(setup, status);
    // && stops at the first page that answers false. server() can set kCompleted and still answer
    // false, after an unknown server's unpacking. The check below therefore reads status_ rather
    // than this chain, so that run is not abandoned.
    if (parameters() && server() && alias() && cgi_bin() && verification()) status_ = kCompleted;
    if (status_ != kCompleted) {
      // Only runs that did not complete are abandoned; the message abandon may return is printed.
      if (auto left = engine_->abandon()) show({*left});
    }
    return status_;
  }

 private:
  // Always answers false, so a page can end with `return stop(...)`.
  bool stop(const std::string& why) {
    print_("unattended: " + why);
    status_ = kNotCompleted;
    return false;
  }
  // The message is printed before the closing "unattended:" line.
  int stop_with(const char* message, const std::string& why) {
    print_(forms::message_lines(message));
    stop(why);
    return status_;
  }

  void show(const std::vector<engine::Message>& messages) {
    for (const engine::Message& message : messages) print_(forms::message_lines(message.text));
  }
  void show_lines(const std::vector<std::string>& lines) {
    for (const std::string& line : lines)
      if (!line.empty()) print_(forms::message_lines(line));
  }

  // The step's messages; false (the run over) when it did not go through.
  bool went_through(const engine::StepOutcome& outcome) {
    show(outcome.messages);
    if (outcome.done) return true;
    if (outcome.run_over) return stop("the installation cannot go on");
    const int page = outcome.step;
    return stop("stopped on page " + std::to_string(page) + " (" + kPageTopics[page] + ")");
  }

  bool need(const std::optional<std::string>& value, const char* key, const char* what) {
    return value ? true : stop(std::string(key) + " is needed: " + what);
  }

  // The directory a key names, resolved; nothing after saying why not.
  std::optional<std::string> directory(const std::string& value, const char* key) {
    auto canonical = port::canonical_directory(value);
    if (!canonical) stop(std::string(key) + ": " + value + " is not a directory");
    return canonical;
  }

  // The server's root with the URL a key gives; nothing after naming what the server offers.
  const Root* row(const std::vector<Root>& roots, const std::string& url, const char* key) {
    if (const Root* root = engine::find_root(roots, url)) return root;
    std::string offered;
    for (const Root& root : roots) offered += (offered.empty() ? "" : ", ") + root.url;
    stop(std::string(key) + ": the server has no " + url +
         (offered.empty() ? std::string(" (it offers none)") : " (it offers " + offered + ")"));
    return nullptr;
  }

  void unpack_only_here() {
    if (!need(a_.extract_dir, "extract_dir", "the wizard can only unpack here")) return;
    const auto target = directory(*a_.extract_dir, "extract_dir");
    if (!target) return;
    const int result = engine_->unpack(plan_.archive, *target).result;
    // extract_failure turns the engine's result code into a message only when the unpacking
    // failed.
    if (auto failure = engine::extract_failure(result, *target)) {
      show({{*failure}});
      stop("the unpacking did not complete");
      return;
    }
    status_ = kCompleted;
  }

  bool parameters() {
    // With no host answer, the first name found for this computer is taken. If the host name is
    // missing, both its message and the closing line are printed.
    if (a_.host) {
      plan_.host = *a_.host;
    } else {
      print_(engine::kDetecting);
      const auto host = machine_.host_name();
      const std::vector<std::string> names = host ? machine_.computer_names(*host) : std::vector<std::string>{};
      if (!host) print_(forms::message_lines(engine::kNoComputerName));
      if (names.empty()) return stop("host is needed: no name of this computer was found");
      plan_.host = names.front();
    }
    // The port stays a string, with "80" when the answers give none.
    plan_.port = a_.port.value_or("80");
    if (!need(a_.email, "email", "page 1 asks for the administrator's address")) return false;
    if (const auto problem = engine::email_problem(*a_.email)) {
      print_(forms::message_lines(engine::not_valid_email(*a_.email, *problem)));
      return stop("stopped on page 1 (" + std::string(kPageTopics[1]) + ")");
    }
    plan_.merchant_email = *a_.email;
    return true;
  }

  bool server() {
    const engine::ServerFound found = engine_->find_server(plan_);
    if (!went_through(found)) return false;
    show_lines(found.verdict.memo_lines);
    // A known server goes on to page 3. An unknown one is only unpacked into extract_dir, and
    // false ends the run either way.
    if (!found.server.unknown) return true;
    if (!need(a_.extract_dir, "extract_dir", "the wizard can only unpack here")) return false;
    const auto target = directory(*a_.extract_dir, "extract_dir");
    if (!target) return false;
    plan_.extract_dir = *target;
    if (went_through(engine_->unpack_only(plan_))) status_ = kCompleted;
    return false;
  }

  bool alias() {
    const engine::AliasesRead read = engine_->read_aliases();
    if (!went_through(read)) return false;
    if (!need(a_.alias, "alias", "page 3 asks where the shop's files go")) return false;
    // A new alias uses alias_dir both as its directory and as the installation directory.
    if (*a_.alias == "new") {
      const auto made = directory(*a_.alias_dir, "alias_dir");
      if (!made) return false;
      plan_.alias = {true, *a_.alias_url, *made, *made};
    } else {
      const Root* root = row(read.roots, *a_.alias_url, "alias_url");
      if (root == nullptr) return false;
      // A usable row whose directory is missing first prints the directory message; an unusable
      // row stops without it.
      if (root->usable && !port::is_directory(root->directory))
        print_(forms::message_lines(engine::directory_not_exists(root->directory)));
      if (!root->usable || !port::is_directory(root->directory))
        return stop("alias_url: " + *a_.alias_url + " cannot take the shop's files");
      std::string install_dir = root->directory;
      if (a_.install_dir) {
        const auto chosen = directory(*a_.install_dir, "install_dir");
        if (!chosen) return false;
        // install_dir must resolve to the alias's resolved directory or one below it.
        const auto within = port::canonical_directory(root->directory);
        if (!within || !port::is_within(*within, *chosen))
          return stop("install_dir: " + *a_.install_dir + " cannot be chosen here (it must lie in " + root->directory +
                      ")");
        install_dir = *chosen;
      }
      plan_.alias = {false, root->url, root->directory, install_dir};
    }
    // Kept for cgi_bin(), which takes the server's account and its cgi-bin rows from it.
    installed_ = engine_->install_package(plan_);
    return went_through(installed_);
  }

  bool cgi_bin() {
    // The web user answer overrides the account the package step found.
    plan_.web_user = a_.web_user.value_or(installed_.server_user);
    if (!need(a_.cgi, "cgi", "page 4 asks for the cgi-bin")) return false;
    if (*a_.cgi == "new") {
      const auto made = directory(*a_.cgi_dir, "cgi_dir");
      if (!made) return false;
      plan_.cgi = {true, *a_.cgi_url, *made};
    } else {
      // cgi = existing needs the cgi-bin rows the package step read; without them only cgi = new
      // can go on.
      if (!installed_.cgi_bins_read) return stop("cgi: the server names no cgi-bin; give cgi = new");
      const Root* root = row(installed_.cgi_bins, *a_.cgi_url, "cgi_url");
      if (root == nullptr) return false;
      plan_.cgi = {false, root->url, root->directory};
    }
    const engine::ProgramInstalled installed = engine_->install_program(plan_);
    if (!went_through(installed)) return false;
    // The finish text holds the address to try and the administrator password; it is skipped when
    // empty.
    show_lines({installed.finish_text});
    return true;
  }

  bool verification() { return went_through(engine_->finish(plan_)); }

  const Answers& a_;
  engine::Plan& plan_;
  const port::Machine& machine_;
  const Print& print_;
  std::unique_ptr<engine::Steps> engine_;
  engine::PackageInstalled installed_;
  int status_ = kNotCompleted;
};

}  // namespace

int run_unattended(const Answers& answers, engine::Plan plan, const port::Machine& machine,
                   const std::string& setup_dir, const EngineMaker& make_engine, const Print& print) {
  return Run(answers, plan, machine, print).go(setup_dir, make_engine);
}

}  // namespace installer::unattended
