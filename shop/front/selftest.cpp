/*
 * Builds the self-test page as HTML lines written in order into a reply. It writes a fixed
 * heading, the system facts, a socket-loading probe with its pass or fail marker, a table of
 * directories and a table of the whole environment, then a fixed footer. Each table row is a name
 * cell and a value cell. row prints both as given, so callers escape outside text first;
 * cell_value also fills an empty value with a non-breaking space. Values appear only for variables
 * that describes_request accepts.
 */
#include "shop/front/selftest.h"

#include <string>

#include "base/trimmed.h"
#include "os/process.h"
#include "os/system_facts.h"

namespace shop {

namespace {

// These cuts are applied to environment names and values before escaping, so an escaped cell can
// end up longer.
constexpr std::size_t kEnvironmentFieldMaxChars = 1023;
constexpr std::size_t kDirectoryFieldMaxChars = 511;

// Every fixed line of the page goes through here, which adds its line feed.
void line(Reply& out, const char* text) { out.print("%s\n", text); }

// Environment texts reach the page from the client (HTTP_* variables), so
// they are written as text, never as markup.
std::string html_text(std::string_view raw) {
  // Each of & < > " becomes an entity and every other byte is copied, so "a<b" gives "a&lt;b".
  std::string escaped;
  for (char c : raw) {
    switch (c) {
      case '&':
        escaped += "&amp;";
        break;
      case '<':
        escaped += "&lt;";
        break;
      case '>':
        escaped += "&gt;";
        break;
      case '"':
        escaped += "&quot;";
        break;
      default:
        escaped += c;
    }
  }
  return escaped;
}

// An empty value becomes "&nbsp;" so the cell still has content; anything else is escaped.
std::string cell_value(std::string_view raw) { return raw.empty() ? "&nbsp;" : html_text(raw); }

// This is markup of its own, passed to row unescaped in place of a value that is not shown.
constexpr const char* kValueNotShown = "<I>(not shown)</I>";

// The variables that describe the request: the CGI standard's (RFC 3875),
// a few that common servers add about the connection, and the header lines
// (HTTP_*) except those that carry the client's credentials.
bool describes_request(std::string_view name) {
  static constexpr std::string_view kRequestVariables[] = {
      "AUTH_TYPE",    "CONTENT_LENGTH", "CONTENT_TYPE",  "GATEWAY_INTERFACE", "PATH_INFO",       "PATH_TRANSLATED",
      "QUERY_STRING", "REMOTE_ADDR",    "REMOTE_HOST",   "REMOTE_IDENT",      "REMOTE_USER",     "REQUEST_METHOD",
      "SCRIPT_NAME",  "SERVER_NAME",    "SERVER_PORT",   "SERVER_PROTOCOL",   "SERVER_SOFTWARE", "REQUEST_URI",
      "REMOTE_PORT",  "SERVER_ADDR",    "REQUEST_SCHEME"};
  static constexpr std::string_view kCredentials[] = {"HTTP_COOKIE", "HTTP_AUTHORIZATION", "HTTP_PROXY_AUTHORIZATION"};
  // Credentials are checked first, since they also start with "HTTP_" and would otherwise pass.
  // "HTTP_COOKIE" gives false, "HTTP_HOST" true, "PATH" false.
  for (std::string_view credential : kCredentials)
    if (name == credential) return false;
  if (name.starts_with("HTTP_")) return true;
  for (std::string_view variable : kRequestVariables)
    if (name == variable) return true;
  return false;
}

void head_block(Reply& out) {
  for (const char* text :
       {"<HTML>",
        "<HEAD>",
        "\t<TITLE>Welcome to Velcora Tradewell</TITLE>",
        "</HEAD>",
        "<BODY BGCOLOR=\"#FFFFFF\" TEXT=\"#000000\" LINK=\"#0000FF\" VLINK=\"#660066\" ALINK=\"#FF0000\">",
        "<CENTER>",
        "<FONT FACE=\"Arial, Helvetica\" SIZE=2>",
        "<H2>Welcome to Velcora Tradewell!</H2>",
        "</FONT>",
        "<TABLE WIDTH=\"80%\" BORDER=1 CELLSPACING=0 CELLPADDING=3 BGCOLOR=\"#FFFFCC\">",
        "<TR VALIGN=\"TOP\">",
        "<TD ALIGN=\"LEFT\">",
        "<FONT FACE=\"Arial, Helvetica\" SIZE=2>",
        "This is <A HREF=\"http://www.example.com/tradewell/\">Velcora Tradewell</A> CGI script.",
        "If you can read this message that means that Tradewell CGI script can be run by web server.",
        "Below follows some information about system it is running on:",
        "</FONT>",
        "</TD>",
        "</TR>",
        "</TABLE>",
        "<P>"})
    line(out, text);
}

void system_texts(Reply& out, const os::SystemFacts& facts) {
  out.print("<FONT FACE=\"Arial, Helvetica\" SIZE=2>Script is running under ");
  out.print("%s %s\n", facts.name.c_str(), facts.release.c_str());
  out.print("environment.<BR>");
  out.print("Build number: %s<BR>\n", facts.build.c_str());
  out.print("Additional infromation: %s\n</FONT>", facts.machine.c_str());
}

void sockets_test_block(Reply& out) {
  line(out, "<BR><FONT FACE=\"Arial, Helvetica\" SIZE=2><B>Winsock DLL loading test: </B></FONT>");
  os::SocketProbe probe = os::probe_sockets();
  // Passed and failed each write their own marker comment inside the font block that the final
  // line closes.
  if (probe.passed) {
    line(out, "<FONT FACE=\"Arial, Helvetica\" SIZE=2>");
    out.print("passed\n<!-- TEST PASSED -->\n");
  } else {
    line(out, "<FONT FACE=\"Arial, Helvetica\" SIZE=2 COLOR=\"#FF0000\">");
    out.print("failed: <!-- TEST FAILED -->\n %s couldn't be loaded by your Web Server<br>\n", probe.library.c_str());
    out.print("Error message: '%s'<br>\n", probe.error.c_str());
    out.print("Probably you need to change permissions for this file to allow Web Server load it\n");
  }
  line(out, "</FONT>");
}

void section_open(Reply& out, const char* title) {
  for (const char* text : {"<P>", "<TABLE WIDTH=\"80%\" BORDER=1 CELLSPACING=0 CELLPADDING=3 BGCOLOR=\"#CCCCCC\">",
                           "<TR VALIGN=\"TOP\">", "<TD BGCOLOR=\"#000066\" ALIGN=\"LEFT\" COLSPAN=2>",
                           " <FONT FACE=\"Arial, Helvetica\" SIZE=2 COLOR=\"#FFFFFF\">"})
    line(out, text);
  // The title is printed as given; every caller passes a fixed string.
  out.print("<B>%s</B>\n", title);
  line(out, " </FONT>");
  line(out, "</TR>");
}

void section_close(Reply& out) { line(out, "</TABLE>"); }

// Writes the name in bold in a narrow cell and the value in the next cell, escaping neither here.
void row(Reply& out, const std::string& name, const std::string& value) {
  line(out, "<TR VALIGN=\"TOP\">");
  line(out, " <TD ALIGN=\"LEFT\" WIDTH=\"30%\">");
  line(out, " <FONT FACE=\"Arial, Helvetica\" SIZE=2>");
  out.print("<B>%s</B>\n", name.c_str());
  line(out, " </FONT>");
  line(out, " </TD>");
  line(out, "  <TD ALIGN=\"LEFT\">");
  line(out, " <FONT FACE=\"Arial, Helvetica\" SIZE=2>");
  out.print("%s\n", value.c_str());
  line(out, " </FONT>");
  line(out, " </TD>");
  line(out, "</TR>");
}

void directories_section(Reply& out, const std::string& program_path) {
  section_open(out, "Directories");
  row(out, "CGI script current working directory",
      cell_value(std::string_view(os::current_directory()).substr(0, kDirectoryFieldMaxChars)));
  std::string started_as = program_path;
  // Trailing blanks of the program path are dropped, so "shop.cgi  " shows as "shop.cgi".
  started_as.resize(base::trimmed_end(started_as, " ").size());
  row(out, "CGI script argv[0]", cell_value(started_as));
  section_close(out);
}

void environment_section(Reply& out) {
  section_open(out, "Environment");
  for (const std::string& entry : os::environment()) {
    // Splits at the first '=', so "QUERY_STRING=a=b" gives name "QUERY_STRING" and value "a=b". An
    // entry without '=' is all name, with an empty value.
    std::size_t equals = entry.find('=');
    std::string_view text(entry);
    std::string_view name = text.substr(0, equals);
    std::string_view value = equals == std::string::npos ? std::string_view() : text.substr(equals + 1);
    // The name is always shown, escaped; the value only when describes_request accepts the full,
    // uncut name.
    row(out, html_text(name.substr(0, kEnvironmentFieldMaxChars)),
        describes_request(name) ? cell_value(value.substr(0, kEnvironmentFieldMaxChars)) : kValueNotShown);
  }
  section_close(out);
}

void foot_block(Reply& out) {
  for (const char* text : {" <HR NOSHADE WIDTH=\"80%\">", "<FONT FACE=\"Arial, Helvetica\" SIZE=2>",
                           "<I>Velcora Tradewell 3.41 - self-test page of the shop's CGI program</I>", "</FONT>",
                           "</CENTER>", "</BODY>", "</HTML>"})
    line(out, text);
}

}  // namespace

void selftest_page(Reply& out, const std::string& program_path) {
  head_block(out);
  os::SystemFacts facts = os::query_system();
  // When the system cannot be queried, only the error number is printed, and the footer still
  // closes the page.
  if (!facts.ok) {
    out.print("Error happends: %d", facts.error);
  } else {
    system_texts(out, facts);
    sockets_test_block(out);
    directories_section(out, program_path);
    environment_section(out);
  }
  foot_block(out);
}

}  // namespace shop
