// The texts that the installing steps show, exactly as the user sees them.
// Multi-line texts break lines with line feed followed by carriage return.
// Paths are joined with "/" and the program is "shop". Where a text names a
// thing of the server (its registry, its configuration file, the web user),
// the caller passes the name of the real one.
#pragma once
#include <string>
#include <string_view>

namespace installer::engine {

// The welcome page and the parameters page.
inline constexpr const char* kOtherPlatform =
    "Setup has detected Windows 95 system on this computer. Current version of this setup "
    "program does not support installation on Windows 95 based web-servers. Please, unpack "
    "Tradewell to any directory and try to set up manually.";
inline constexpr const char* kNoTcpIp = "TCP/IP is not installed on your computer.";
inline constexpr const char* kNoSetupLibrary = "Error occurs during loading setup.so";
inline constexpr const char* kDetecting = "Detecting your computer name..";
inline constexpr const char* kNoComputerName =
    "Setup can't determine your computer name.\n\rEnter your computer name manually.";
inline constexpr const char* kNotValidEmail = " is a not valid email address";
// The refused address, the sentence above, and on a line of its own what is
// wrong with the address (email_problem, email_check.h).
std::string not_valid_email(std::string_view address, std::string_view problem);

// Unpacking.
inline constexpr const char* kSelectExtractDirectory =
    "Select directory for extracting Tradewell before extracting, please..";
std::string no_extract_privileges(std::string_view install_dir);
std::string directory_not_exists(std::string_view directory);
inline constexpr const char* kCantUnzip = "Can't unzip Tradewell from archive.";
std::string archive_missing(std::string_view archive_path);

// Aliases.
inline constexpr const char* kAliasesUnreadable =
    "Setup can't retrieve web server's alias information\n\rPlease, check your permission for reading registry.";
inline constexpr const char* kInvalidAliasUrl = "Invalid alias URL value, it should looks like '/tradewell'";
inline constexpr const char* kAliasExists = "Alias with your URL or path already exists";
inline constexpr const char* kCantCreateAlias = "Can't create alias. Please, check permissions for write to registry";
// `note` is the server's reason (RootWrite::note, e.g. the configuration file
// it could not write); without one, the registry family's text above.
std::string cant_create_alias(std::string_view note);

// The cgi-bin, the web user and the program copy.
inline constexpr const char* kCgiFieldsEmpty = "Fields URL and path to cgi-bin can't be empty.";
inline constexpr const char* kInvalidCgiUrl =
    "Incorrect relative URL to cgi-bin.\n\rRelative URL to cgi-bin looks like \"/cgi-bin\".";
inline constexpr const char* kCgiExists = "cgi-bin with your URL or path already exists";
inline constexpr const char* kUserNotFound = "User not found: ";
std::string user_not_found(std::string_view web_user);  // the text above with the name
inline constexpr const char* kCantCreateCgi =
    "Can't create cgi-bin.\n\rTry to create cgi-bin manually and use it or use existing cgi-bin";
std::string program_missing(std::string_view install_dir);
std::string program_copy_failed(std::string_view cgi_path);
// The finish page's caption; host, port and alias URL as the user gave them,
// trimmed. The port is named unless it is the web's own, 80, so that the
// address works as printed; the alias loses its trailing slashes, so that the
// alias "/" gives http://host/sample/index.html.
std::string finish_address(std::string_view host, std::string_view port, std::string_view alias_url);

// The program request through the web server. `socket_library` is the file
// that the program's self-test page names as the library its sockets come
// from (port::probe_sockets().library), where the original named the
// system directory's socket library.
std::string socket_library_not_loaded(std::string_view socket_library);
inline constexpr const char* kCantConnect = "Can't connect to your webserver. Probably your web server is stopped";
inline constexpr const char* kCgiDoesNotWork =
    "Your cgi-bin doesn't work. Probably you need set\n\rexecute permissions to cgi-bin directory";

// Configuration and rights.
inline constexpr const char* kBadConfig = "Bad config";
inline constexpr const char* kCantUpdateConfig = "Can't update config";
std::string rights_not_granted(std::string_view web_user, std::string_view install_dir);
inline constexpr const char* kInstallationFinished = "Installation successfully finished.";

// A root or guard written, but the running server did not take it on;
// `note` is the server's reason (RootWrite::note).
std::string not_reloaded(std::string_view note);
// The installation directory, or a file the run would write, cannot be used
// safely (`why`: the trusted walk's or the journal's reason); a failed or
// cancelled run that could not undo everything names what is left.
std::string install_dir_refused(std::string_view why);
std::string write_refused(std::string_view path, std::string_view why);
std::string not_undone(std::string_view what);
// The finish page's word on the sample shops' administrator password.
std::string admin_password_note(std::string_view password);

}  // namespace installer::engine
