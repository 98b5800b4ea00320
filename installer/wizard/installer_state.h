// The wizard's state: one object for the program's life, shared by the step
// machine and every step operation. Paths are POSIX paths.
#pragma once
#include <string>
#include <vector>

namespace installer::wizard {

struct Installer {
    bool UnknownServer = false;
    std::vector<std::string> AliasUsable;   // "YES" or "NO" per row of cb_twins_url
    int Step = 0;
    int ExtractedCount = 0;
    int RequiredCount = 145;
    std::string CgiScriptUrl;
    std::string AdminEmail;
    std::string ServerVersion;
    std::string ArchivePath;                // SetupDir + "/data.tw"
    std::string SetupDir;                   // the program's directory, no trailing "/"
    std::string AliasUrl;
    std::string InstallDir;
    std::string CgiPath;
    std::string CgiUrl;
    bool IsNT = false;
    bool RootsRead = false;
    bool AliasesRead = false;
    bool UseExistingCgi = true;
    bool UseExistingAlias = true;
    bool CgiCreated = false;
    std::string Summary;
};

}  // namespace installer::wizard
