// extract_package: unpacking the package archive into the install directory, free of
// any user interface (the caller shows the status line and the messages).
//
// Settings on the component: verbose, no trace, the archive (which lists
// it), the target, every entry, directory names kept, files overwritten,
// except the entries that `keep_existing` names (shell patterns on the entry
// names, which are relative to the target, e.g. "*/db/*"): those are written
// only where nothing stands yet, and an existing one is left as it is and
// counts as in place. So a second run over an installation is an upgrade.
// Nothing the archive does not name is ever removed.
// Result codes:
//   0 every entry of the archive is in place (`extracted_count` holds their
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
#include <vector>

#include "installer/package/package_archive.h"

namespace installer {

struct ExtractOutcome {
  int result = 3;
  int extracted_count = 0;
  std::string error_text;
};

ExtractOutcome extract_package(PackageArchive& zip, const std::string& archive_path, const std::string& install_dir,
                               const std::vector<std::string>& keep_existing = {});

}  // namespace installer
