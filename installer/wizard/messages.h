// The wizard's own texts, exactly as the user sees them. Line breaks are
// written "\n\r" as the wizard has always written them; the backends show
// each pair as one line break.
#pragma once
#include <string>
#include <string_view>

namespace installer::wizard::text {

inline constexpr const char* kTitle = "Velcora Tradewell 3.41 setup";
inline constexpr const char* kNext = "Next >>";
inline constexpr const char* kFinish = "Finish";

inline constexpr const char* kCancelQuestion =
    "Setup is not complete. If you quit setup program\n\rnow, Velcora Tradewell will not be "
    "installed.\n\r\n\rAre you sure to exit setup ?";
inline constexpr const char* kDirectory = "Directory ";
inline constexpr const char* kNotExists = " not exists.";
inline constexpr const char* kCantUnpack =
    "Can't unpack Tradewell\n\rProbably you haven't required disk space";
inline constexpr const char* kNoPrivileges =
    "You haven't privileges for extracting Velcora Tradewell\n\rinto ";
inline constexpr const char* kNoPrivilegesEnd = " directory.";
inline constexpr const char* kCantUnzip = "Can't unzip Tradewell from archive.";
inline constexpr const char* kNoTcpIp = "TCP/IP is not installed on your computer.";
inline constexpr const char* kNoSetupLibrary = "Error occurs during loading setup.so";
inline constexpr const char* kNotValidEmail = " is a not valid email address";
// The rejected address, the sentence above, and on a line of its own what is
// wrong with the address (EmailProblem, email_check.h).
inline std::string not_valid_email(std::string_view address, std::string_view problem) {
    return std::string(address) + kNotValidEmail + "\n\r" + std::string(problem);
}
inline constexpr const char* kNoComputerName =
    "Setup can't determine your computer name.\n\rEnter your computer name manually.";
inline constexpr const char* kDetecting = "Detecting your computer name..";
inline constexpr const char* kOtherPlatform =
    "Setup has detected Windows 95 system on this computer. Current version of this setup "
    "program does not support installation on Windows 95 based web-servers. Please, unpack "
    "Tradewell to any directory and try to set up manually.";
inline constexpr const char* kDirectoryExists = "Directory already exists";
inline constexpr const char* kCantCreateDirectory = "Can't create directory";

}  // namespace installer::wizard::text
