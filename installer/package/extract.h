// Extract: unpacking the package archive into the install directory, free of
// any user interface (the caller shows the status line and the messages).
//
// Settings on the component: verbose, no trace, the archive (which lists
// it), the target, every entry, directory names kept, files overwritten.
// Result codes:
//   0 every entry of the archive was written (`extracted_count` holds their
//     number);
//   1 the target is not writable;
//   2 the target is missing (not a directory);
//   3 the archive is damaged (a listing error, whose text is `error_text`),
//     missing, or not every entry was written (`error_text` names the last
//     failure that unzip.so reported).
// `extracted_count` is what this extraction wrote; an earlier one never
// counts.
#pragma once
#include <string>

#include "installer/package/zip_master.h"

namespace installer {

struct ExtractOutcome {
    int result = 3;
    int extracted_count = 0;
    std::string error_text;
};

ExtractOutcome Extract(ZipMaster& zip, const std::string& archive_path, const std::string& install_dir);

}  // namespace installer
