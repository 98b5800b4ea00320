// The steps that find the web server and read its roots, and the unknown
// server's unpacking.
#include "base/trimmed.h"
#include "installer/engine/installation.h"
#include "installer/engine/messages.h"
#include "installer/engine/report.h"
#include "installer/engine/server_object.h"
#include "installer/engine/step_checks.h"
#include "installer/probes/check_server.h"

namespace installer::engine {

namespace {

constexpr const char* kRetrievingAliases = "Retrieving web server's aliases information..";

}  // namespace

// Verifies the host name and probes the server, passing progress text on to status_. On success it
// stores the summary for later reports and the server object, which is nullptr for an unknown
// server. It also stores whether the server reloads, which is false only for IIS.
ServerFound Installation::find_server(const Plan& plan) {
  probes::NameCheck verify(loop_, probe_wait_seconds_);
  probes::ServerProbe detect(loop_, probe_wait_seconds_);
  const probes::ServerCheck result = probes::check_server(verify, detect, plan.host, plan.port, plan.merchant_email,
                                                          [this](const std::string& text) { status_(text); });
  if (!result.passed) {
    ServerFound outcome = failure<ServerFound>(kParametersPage, result.message);
    // An exact text comparison marks a failure caused by the host being refused as a computer
    // name.
    outcome.name_refused = result.message == probes::invalid_computer_name_message(plan.host);
    return outcome;
  }
  ServerFound outcome;
  outcome.done = true;
  outcome.step = outcome.page = kVerdictPage;
  outcome.server = result.server;
  outcome.verdict = result.verdict;
  summary_ = result.summary;
  server_ = create_server_object(result.server, plan);
  server_reloads_ = result.server.product != probes::ServerProduct::iis;
  return outcome;
}

AliasesRead Installation::read_aliases() {
  // State is reset first, so a failed or repeated read never leaves roots from an earlier read.
  aliases_read_ = false;
  roots_.clear();
  if (server_ != nullptr) {
    status_(kRetrievingAliases);
    const RootReading reading = server_->read_alias_roots();
    for (const Root& root : reading.roots)
      if (!root.url.empty()) roots_.push_back(root);
    why_no_aliases_ = reading.why_not_found;
    // Clears the progress text once the read is done.
    status_("");
    aliases_read_ = reading.found;
  }
  if (!aliases_read_) {
    // The server's own reason is shown when there is one. With no server object, or no reason
    // given, the generic message is shown.
    return failure<AliasesRead>(kVerdictPage, server_ == nullptr || why_no_aliases_.empty()
                                                  ? std::string(kAliasesUnreadable)
                                                  : why_no_aliases_);
  }
  AliasesRead outcome;
  outcome.done = true;
  outcome.step = outcome.page = kAliasPage;
  outcome.roots = roots_;
  return outcome;
}

StepOutcome Installation::unpack_only(const Plan& plan) {
  // A directory name made only of blanks counts as none.
  if (base::trimmed(plan.extract_dir).empty()) return failure(kVerdictPage, kSelectExtractDirectory);
  if (auto refused = extract_failure(unpack(plan.archive, plan.extract_dir).result, plan.extract_dir))
    return failure(kVerdictPage, *refused);
  // The report carries the summary that find_server stored.
  send_report(plan.report, summary_);
  StepOutcome outcome;
  outcome.done = true;
  outcome.run_over = true;
  return outcome;
}

}  // namespace installer::engine
