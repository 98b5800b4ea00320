#include "installer/package/extract.h"

namespace installer {

ExtractOutcome Extract(ZipMaster& zip, const std::string& archive_path, const std::string& install_dir,
                       const std::vector<std::string>& keep_existing) {
    ExtractOutcome outcome;
    zip.verbose = true;
    zip.trace = false;
    if (std::optional<std::string> listing_error = zip.set_zip_filename(archive_path)) {
        outcome.error_text = *listing_error;
        return outcome;
    }
    zip.extr_base_dir = install_dir;
    zip.fspec_args.clear();
    zip.keep_existing = keep_existing;
    zip.extr_options = ExtractOptions{.dir_names = true, .overwrite = true};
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
