/*
 * Unpacks the package archive through one PackageArchive component and turns its state into a
 * result code. open lists the archive, the fields set the target and options, and extract writes
 * the entries. The checks that follow choose between a write error, a missing or unwritable
 * target, a short count, and success. The outcome starts at 3, so every early return is a failure.
 */
#include "installer/package/extract.h"

namespace installer {

ExtractOutcome extract_package(PackageArchive& zip, const std::string& archive_path, const std::string& install_dir,
                               const std::vector<std::string>& keep_existing) {
  ExtractOutcome outcome;
  zip.verbose = true;
  zip.trace = false;
  if (std::optional<std::string> listing_error = zip.open(archive_path)) {
    outcome.error_text = *listing_error;
    return outcome;
  }
  zip.target_dir = install_dir;
  zip.entry_patterns.clear();
  zip.keep_existing = keep_existing;
  zip.options = ExtractOptions{.dir_names = true, .overwrite = true};
  std::optional<std::string> error = zip.extract();
  outcome.extracted_count = zip.extracted_count();
  if (error) {
    outcome.error_text = *error;
  } else if (!zip.directory_exists()) {
    outcome.result = 2;
  } else if (!zip.directory_writable()) {
    outcome.result = 1;
  } else if (outcome.extracted_count != static_cast<int>(zip.entries().size())) {
    outcome.error_text = "Only " + std::to_string(outcome.extracted_count) + " of " +
                         std::to_string(zip.entries().size()) + " entries written: " + zip.last_message();
  } else {
    outcome.result = 0;
  }
  return outcome;
}

}  // namespace installer
