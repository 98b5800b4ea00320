// What the wizard makes of the server probe: the server's identity, the
// verdict shown on page 2, the installation summary and the step's messages.
// Texts only; the wizard puts them into its components.
//
// identify_server: a Server value that contains "Microsoft-IIS" names the
// Windows server family, its version being the value from its 15th character
// on (the first 14, "Microsoft-IIS/", are skipped by position); a value that
// begins with "lighttpd/" or "Apache/" names that product, its version being
// the text after the slash up to the first blank. Any other value is an
// unknown server with version "0".
//
// verdict_for: for an unknown server the two lines that offer only the
// unpacking, the directory choice shown and the Next button reading
// "Finish"; otherwise the one line naming the product and version, the
// directory choice hidden and the button reading "Next >>".
//
// report_summary: the four lines of the installation report, each but the last
// ended by CR LF. The messages of the step break lines with LF CR.
#pragma once

#include <string>
#include <vector>

namespace installer::probes {

enum class ServerProduct { unknown, iis, lighttpd, apache };

struct ServerIdentity {
  bool unknown = true;
  std::string version = "0";
  ServerProduct product = ServerProduct::unknown;
};

ServerIdentity identify_server(const std::string& server_value);

struct ServerVerdict {
  std::vector<std::string> memo_lines;  // the verdict page's memo, line by line
  bool show_extract = false;            // the extraction directory's label, edit and button shown
  std::string next_caption;             // the caption of the Next button
};

ServerVerdict verdict_for(const ServerIdentity& server);

std::string report_summary(const std::string& host, const std::string& admin_email, const std::string& server_value);

// check_server's status lines and its two messages.
inline constexpr const char* kVerifyingNameStatus = "Verifying computer name..";
inline constexpr const char* kDetectingServerStatus = "Detecting type of the WWW server istalled on this computer..";
std::string invalid_computer_name_message(const std::string& name);
std::string no_server_message(const std::string& port_text);

}  // namespace installer::probes
