// What a step of the installation reports back: the messages for the person
// (each with the kind of box that shows it), whether the step went through,
// and the page the wizard shows afterwards.
//
// The pages are the wizard's, by the number of its step counter. A step that
// went through names the page that comes next; one that failed names the
// step counter the wizard goes back to (`step`) and the page it shows
// (`page`: the same, except after a configuration that could not be
// rewritten, when the cgi-bin page is shown while the next press repeats the
// verification). `run_over` is set when the run ends here: after a complete
// installation or unpacking (`done`), or when it cannot go on at all (the
// package archive is missing); the program then ends with `done` as its
// success.
#pragma once
#include <string>
#include <vector>

#include "installer/probes/server_verdict.h"
#include "installer/webserver/web_server.h"

namespace installer::engine {

enum Page { kWelcomePage = 0, kParametersPage, kVerdictPage, kAliasPage, kCgiPage, kFinishPage };

// error: error icon, one Cancel button; error_ok: error icon, OK;
// information: information icon, OK.
enum class MessageKind { error, error_ok, information };

struct Message {
  std::string text;
  MessageKind kind = MessageKind::error;
  bool operator==(const Message&) const = default;
};

struct StepOutcome {
  std::vector<Message> messages;
  bool done = false;
  int step = 0;
  int page = 0;
  bool run_over = false;
};

// find_server: the server's identity and the verdict page's content.
struct ServerFound : StepOutcome {
  probes::ServerIdentity server;
  probes::ServerVerdict verdict;
  bool name_refused = false;  // the computer name is not this machine's
};

// read_aliases: every root of the server with a URL, marked usable or not.
struct AliasesRead : StepOutcome {
  std::vector<Root> roots;
};

// install_package: the cgi-bins for the next page and the server's account.
struct PackageInstalled : StepOutcome {
  std::vector<Root> cgi_bins;
  bool cgi_bins_read = false;  // false: the cgi-bin is typed in
  std::string server_user;     // empty when unknown
};

// install_program: the finish page's text (where to point a browser, the
// administrator password).
struct ProgramInstalled : StepOutcome {
  std::string finish_text;
  bool cgi_bin_not_created = false;  // "Create new" cannot be offered again
};

// A step that failed with one message and goes back to `page`.
template <typename Outcome = StepOutcome>
Outcome failure(int page, std::string text, MessageKind kind = MessageKind::error) {
  Outcome outcome;
  outcome.messages.push_back({std::move(text), kind});
  outcome.step = page;
  outcome.page = page;
  return outcome;
}

}  // namespace installer::engine
