// The steps that put the program into the cgi-bin and prove the installation
// through the web server.
#include "base/trimmed.h"
#include "installer/engine/admin_password.h"
#include "installer/engine/config_rewrite.h"
#include "installer/engine/installation.h"
#include "installer/engine/messages.h"
#include "installer/engine/permissions.h"
#include "installer/engine/program_copy.h"
#include "installer/engine/report.h"
#include "installer/engine/root_lists.h"
#include "installer/engine/shop_securing.h"
#include "installer/engine/step_checks.h"
#include "installer/port/directories.h"
#include "installer/probes/program_probe.h"
#include "os/system_facts.h"

namespace installer::engine {

namespace {

constexpr const char* kCreatingCgiBin = "Creating cgi-bin..";
constexpr const char* kSecuringShops = "Protecting the shops' databases..";

}  // namespace

ProgramInstalled Installation::install_program(Plan& plan) {
  // The web user is used trimmed here but left as typed in the plan; finish trims it again.
  const std::string web_user(base::trimmed(plan.web_user));
  CgiChoice& cgi = plan.cgi;
  // The cgi URL and directory are trimmed in the plan itself, so finish and a repeated step see
  // the same values.
  cgi.url = base::trimmed(cgi.url);
  cgi.directory = base::trimmed(cgi.directory);
  if (!cgi.create && cgi.directory.empty()) {
    // An existing cgi-bin named only by URL takes its directory from the server's list; an
    // unlisted URL leaves it empty, and the directory check below refuses it.
    if (const Root* root = find_root(cgi_bins_, cgi.url)) cgi.directory = root->directory;
  }
  // Every failure here returns to the cgi-bin page, as an error unless another kind is given.
  const auto fail = [](std::string text, MessageKind kind = MessageKind::error) {
    return failure<ProgramInstalled>(kCgiPage, std::move(text), kind);
  };
  if (cgi.create) {
    if (auto refused = check_new_cgi(cgi.url, cgi.directory, cgi_bins_read_, server_roots(roots_)))
      return fail(*refused);
  }
  // A missing ValidUser entry point is treated like an unknown account.
  if (setup_.valid_user == nullptr || setup_.valid_user(web_user.c_str()) == 0) return fail(user_not_found(web_user));
  if (!port::is_directory(cgi.directory)) return fail(directory_not_exists(cgi.directory));
  if (auto unsafe = check_safe_directory(cgi.directory)) return fail(*unsafe);
  if (cgi.create) {
    status_(kCreatingCgiBin);
    const RootWrite written =
        server_ == nullptr ? RootWrite{true, true, ""} : server_->add_cgi_root(cgi.url, cgi.directory);
    status_("");
    // A written root that was not reloaded stops the step only where the server is expected to
    // reload.
    if (server_reloads_ && written.written && !written.reloaded) return fail(not_reloaded(written.note));
    if (!written.written) {
      ProgramInstalled outcome = fail(kCantCreateCgi, MessageKind::error_ok);
      // Marks that no cgi-bin was added, so the caller can tell this refusal from the others.
      outcome.cgi_bin_not_created = true;
      return outcome;
    }
  }
  if (!port::is_directory(cgi.directory)) return fail(directory_not_exists(cgi.directory));
  const std::string& install_dir = plan.alias.install_dir;
  // Any answer from note_writes stops the step before the copy, shown as a failed copy.
  if (note_writes({installed_program(cgi.directory)})) return fail(program_copy_failed(cgi.directory));
  switch (copy_file_checked(unpacked_program(install_dir), installed_program(cgi.directory))) {
    case kSourceMissing:
      // A missing unpacked program points at the installation directory, so this failure returns
      // to the alias page instead.
      return failure<ProgramInstalled>(kAliasPage, program_missing(install_dir));
    case kCopyFailed:
      return fail(program_copy_failed(cgi.directory));
    case kCopied:
      break;
  }
  // A password kept from an earlier pass wins, then the plan's, then a generated one; if
  // generation fails the password stays empty.
  if (admin_password_.empty()) admin_password_ = plan.admin_password;
  if (admin_password_.empty()) admin_password_ = make_admin_password().value_or("");
  ProgramInstalled outcome;
  outcome.done = true;
  outcome.step = outcome.page = kFinishPage;
  outcome.finish_text = finish_address(base::trimmed(plan.host), base::trimmed(plan.port), install_url_) + " " +
                        admin_password_note(admin_password_);
  return outcome;
}

StepOutcome Installation::finish(const Plan& plan) {
  const CgiChoice& cgi = plan.cgi;
  const std::string& install_dir = plan.alias.install_dir;
  const std::string program_url = cgi.url + "/" + std::string(kProgramName);
  probes::ProgramProbe verify(loop_, probe_wait_seconds_);
  std::string received;
  const probes::ProgramCheck result = verify.request(plan.host, plan.port, program_url, received);
  if (result != probes::kPassed) {
    const std::string text = *program_request_failure(result, os::probe_sockets().library);
    // Only a missing marker removes the copied program and sends the person back to the cgi-bin
    // page; any other failed request stays on the finish page with the program in place.
    if (result != probes::kNoMarker) return failure(kFinishPage, text);
    remove_copied_program(cgi.directory);
    return failure(kCgiPage, text);
  }
  const std::string cgi_script_url = normalize_url(cgi.url);
  const std::vector<std::string> shops{kSampleShop, kSecondSampleShop};
  std::vector<std::string> configs;
  for (const std::string& shop : shops) configs.push_back(sample_config_path(install_dir, shop));
  if (auto refused = note_writes(configs)) return failure(kFinishPage, *refused, MessageKind::error_ok);
  const RewriteResult sample = rewrite_config(install_dir, kSampleShop, cgi_script_url);
  const RewriteResult second = rewrite_config(install_dir, kSecondSampleShop, cgi_script_url);
  if (auto refused = config_failure(sample, second)) {
    // The cgi-bin page is shown; the next press repeats this step.
    StepOutcome outcome = failure(kFinishPage, *refused);
    outcome.page = kCgiPage;
    return outcome;
  }
  const std::string web_user(base::trimmed(plan.web_user));
  // Missing FATCheck or AddSecurity entry points count the same as refused rights.
  if (setup_.fat_check == nullptr || setup_.add_security == nullptr ||
      !set_permissions(setup_, install_dir, web_user)) {
    // The shops could not write their tables: nothing below could pass.
    return failure(kFinishPage, rights_not_granted(web_user, install_dir), MessageKind::error_ok);
  }
  std::string finished = kInstallationFinished;
  // Securing runs only with a known server that reloads; its notes are appended to the finished
  // text, one per line.
  if (server_ != nullptr && server_reloads_) {
    status_(kSecuringShops);
    const SecuringOutcome secured =
        secure_installed_shops(*server_, {loop_, plan.host, plan.port, probe_wait_seconds_},
                               {install_dir, install_url_, program_url, plan.merchant_email, admin_password_, shops});
    status_("");
    if (secured.failure) return failure(kFinishPage, *secured.failure, MessageKind::error_ok);
    for (const std::string& note : secured.notes) finished += "\n\r" + note;
  }
  if (journal_) {
    // The journal is committed once, and anything it reports as left over is appended to the
    // message.
    if (auto left = journal_->commit()) finished += "\n\r" + *left;
    journal_.reset();
  }
  // Records kept by earlier steps are dropped now that the installation has finished.
  databases_made_.clear();
  config_before_.reset();
  // An empty or unparseable report endpoint sends nothing.
  send_report(plan.report, summary_);
  StepOutcome outcome;
  outcome.messages.push_back({finished, MessageKind::information});
  outcome.done = true;
  outcome.run_over = true;
  return outcome;
}

}  // namespace installer::engine
