// What the wizard makes of the server probe: the server's identity, the
// verdict shown on page 2, the installation summary and the step's messages.
// Texts only; the wizard puts them into its components.
//
// SetServerFromHeader: a Server value that contains "Microsoft-IIS" names the
// Windows server family, its version being the value from its 15th character
// on (the first 14, "Microsoft-IIS/", are skipped by position); a value that
// begins with "lighttpd/" or "Apache/" names that product, its version being
// the text after the slash up to the first blank. Any other value, and every
// value when `is_nt` (the platform check of the first page) is false, is an
// unknown server with version "0".
//
// ShowServerVerdict: for an unknown server the two lines that offer only the
// unpacking, the directory choice shown and the Next button reading
// "Finish"; otherwise the one line naming the product and version, the
// directory choice hidden and the button reading "Next >>".
//
// Summary: the four lines of the installation report, each but the last
// ended by CR LF. The messages of the step break lines with LF CR.
#pragma once

#include <string>
#include <vector>

namespace installer::probes {

enum class ServerProduct { unknown, iis, lighttpd, apache };

struct ServerIdentity {
    bool UnknownServer = true;
    std::string ServerVersion = "0";
    ServerProduct product = ServerProduct::unknown;
};

ServerIdentity SetServerFromHeader(const std::string& server_value, bool is_nt);

struct ServerVerdict {
    std::vector<std::string> memo_lines;  // the content of mem_www, line by line
    bool show_extract = false;            // l_ex, b_ex and ed_ex visible
    std::string next_caption;             // the caption of b_next
};

ServerVerdict ShowServerVerdict(const ServerIdentity& server);

std::string Summary(const std::string& host, const std::string& admin_email, const std::string& server_value);

// CheckServer's status lines and its two messages.
inline constexpr const char* kVerifyingNameStatus = "Verifying computer name..";
inline constexpr const char* kDetectingServerStatus = "Detecting type of the WWW server istalled on this computer..";
std::string invalid_computer_name_message(const std::string& name);
std::string no_server_message(const std::string& port_text);

}  // namespace installer::probes
