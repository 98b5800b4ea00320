// The step that settles where the shop's files go and unpacks the package
// there, with the reading of the server's cgi-bins that follows it.
#include <unistd.h>

#include "base/trimmed.h"
#include "installer/engine/config_rewrite.h"
#include "installer/engine/installation.h"
#include "installer/engine/messages.h"
#include "installer/engine/root_lists.h"
#include "installer/engine/served_checks.h"
#include "installer/engine/step_checks.h"
#include "installer/port/directories.h"
#include "os/file.h"

namespace installer::engine {

namespace {

constexpr const char* kExtracted = "Tradewell is extracted successfully";
constexpr const char* kRetrievingCgiBins = "Retrieving Cgi-bin information..";
constexpr const char* kRetrievingUser = "Retrieving web-server's user information..";

// The URL under which the installation directory is served: the alias URL,
// and below it the way from the alias directory to the installation directory.
std::string install_url(const std::string& alias_url, const std::string& alias_dir, const std::string& install_dir) {
  // Trimming here keeps surrounding spaces from the typed alias out of the URL.
  const std::string alias(base::trimmed(alias_url));
  // Only a directory strictly below alias_dir counts. For alias_dir "/srv/www" and install_dir
  // "/srv/www/tw", "tw" is passed to below_alias; "/srv/www", "/srv/www/" and "/srv/wwwx/tw" give
  // the alias unchanged.
  if (install_dir.size() <= alias_dir.size() + 1 || install_dir.compare(0, alias_dir.size(), alias_dir) != 0 ||
      install_dir[alias_dir.size()] != '/')
    return alias;
  return below_alias(alias, install_dir.substr(alias_dir.size() + 1));
}

}  // namespace

// Fills the cgi-bin page's part of the outcome and keeps the same list in cgi_bins_ and
// cgi_bins_read_ for later steps.
void Installation::read_cgi_bins(PackageInstalled& outcome) {
  status_(kRetrievingCgiBins);
  const RootReading reading = server_->read_cgi_roots();
  if (!reading.found) {
    // When nothing was found, the reading's own reason is shown, or the generic not-detected text
    // if it gave none. A reading that did find roots can still carry a warning that CGI is not
    // enabled.
    outcome.messages.push_back(
        {reading.why_not_found.empty() ? std::string(kCgiBinNotDetected) : reading.why_not_found});
  } else if (!reading.cgi_not_enabled.empty()) {
    outcome.messages.push_back({reading.cgi_not_enabled});
  }
  cgi_bins_.clear();
  // Only roots with a URL are kept.
  for (const Root& root : reading.roots)
    if (!root.url.empty()) cgi_bins_.push_back(root);
  cgi_bins_read_ = reading.found;
  outcome.cgi_bins = cgi_bins_;
  outcome.cgi_bins_read = cgi_bins_read_;
  status_(kRetrievingUser);
  outcome.server_user = server_->read_server_user();
}

PackageInstalled Installation::install_package(Plan& plan) {
  AliasChoice& alias = plan.alias;
  if (alias.create) {
    // A new alias unpacks into its own directory, which is checked against the server's existing
    // roots before anything is written.
    alias.install_dir = alias.directory;
    if (auto refused = check_new_alias(alias.url, alias.directory, server_roots(roots_)))
      return failure<PackageInstalled>(kAliasPage, *refused);
  } else if (alias.directory.empty()) {
    // For an existing alias chosen by URL alone, the directory is looked up among the roots read
    // earlier; an unknown URL leaves it empty.
    if (const Root* root = find_root(roots_, alias.url)) alias.directory = root->directory;
  }
  const std::string& install_dir = alias.install_dir;
  if (install_dir.empty()) return failure<PackageInstalled>(kAliasPage, kSelectExtractDirectory);
  // For a new alias, or one whose directory is unknown, the base is the install directory itself,
  // so install_url returns the alias URL unchanged.
  install_url_ =
      install_url(alias.url, alias.create || alias.directory.empty() ? install_dir : alias.directory, install_dir);
  if (port::is_directory(install_dir)) {
    // begin_run is asked only when the directory already exists. Its refusal is reported as such
    // if the directory is writable; otherwise the unwritable-target extraction text is shown.
    if (auto refused = begin_run(install_dir)) {
      const bool writable = ::access(install_dir.c_str(), W_OK) == 0;
      return failure<PackageInstalled>(
          kAliasPage, writable ? install_dir_refused(*refused) : *extract_failure(kTargetNotWritable, install_dir));
    }
  }
  // The configuration is saved only once, so a repeated press keeps the first snapshot taken
  // before any change.
  if (!config_before_ && server_ != nullptr) config_before_ = server_->save_config();
  if (alias.create) {
    const RootWrite written = server_ == nullptr ? RootWrite{} : server_->add_alias_root(alias.url, alias.directory);
    if (!written.written)
      return failure<PackageInstalled>(kAliasPage, cant_create_alias(written.note), MessageKind::information);
    // With server_reloads_ set, an alias that was written but not taken on by the running server
    // also sends the user back to the alias page.
    if (server_reloads_ && !written.reloaded) return failure<PackageInstalled>(kAliasPage, not_reloaded(written.note));
  }
  if (!os::file_exists(plan.archive)) {
    PackageInstalled outcome = failure<PackageInstalled>(kAliasPage, archive_missing(plan.archive));
    // A missing archive ends the run: any text from abandon about what it could not undo is added,
    // and run_over tells the wizard to stop.
    if (auto left = abandon()) outcome.messages.push_back(*left);
    outcome.run_over = true;
    return outcome;
  }
  std::optional<std::string> refused;
  if (!port::is_directory(install_dir)) {
    refused = directory_not_exists(install_dir);
  } else if (!zip_.open(plan.archive)) {
    // Records in databases_made_ the sample database directories that do not exist at this point.
    for (const char* shop : {kSampleShop, kSecondSampleShop}) {
      const std::string db = sample_database_dir(install_dir, shop);
      if (!port::is_directory(db)) databases_made_.insert(db);
    }
    std::vector<std::string> entries;
    // Each entry's target path under the install directory goes to note_writes, which may refuse
    // the set.
    for (const unzip::Entry& entry : zip_.entries()) entries.push_back(install_dir + "/" + entry.name);
    refused = note_writes(entries);
  }
  // Unpacking runs only when nothing has been refused; extract_failure turns its result into a
  // message or into nothing.
  if (!refused) refused = extract_failure(unpack(plan.archive, install_dir).result, install_dir);
  if (refused) return failure<PackageInstalled>(kAliasPage, *refused);
  status_(kExtracted);
  PackageInstalled outcome;
  // Without a server object the cgi-bin list stays empty and cgi_bins_read stays false.
  if (server_ != nullptr) read_cgi_bins(outcome);
  status_("");
  outcome.done = true;
  // On success the wizard's step and page both move to the cgi-bin page.
  outcome.step = outcome.page = kCgiPage;
  return outcome;
}

}  // namespace installer::engine
