// The answers file of an unattended installation: one `key = value` per line.
//
// A line is blank, a comment, or a setting. Blanks (spaces, tabs) around the
// key and the value are dropped and a carriage return before the line feed
// is ignored, so files written on either platform read alike. "#" starts a
// comment when it is the first character of the line after blanks, or when a
// blank stands before it: "/srv/www/shop#2" keeps its "#", while
// "80   # the usual port" is 80. A setting is split at its first "=", so the
// value may hold "=" itself. Every key is one of the names below, given at
// most once, with a value that is not empty; anything else is refused with a
// message that names the line (1-based). Nothing is cut or repaired.
//
// The keys, as the wizard's pages ask for them:
//   host, port          page 1 (defaults: the first name found, 80)
//   email               page 1, the administrator's address
//   alias               "existing": alias_url picks the row, install_dir (a
//                       directory under the alias directory) is optional;
//                       "new": alias_url and alias_dir
//   cgi                 "existing": cgi_url picks the row; "new": cgi_url and cgi_dir
//   web_user            default: what the server's configuration names
//   server_config       the web server's main configuration file
//   extract_dir         where to unpack when the server is unknown
//   report              host:port of the installation report (default: none)
//   admin_password      the sample shops' administrator password, at most 31
//                       characters (default: one is made and printed once)
// Across keys: alias and cgi are "existing" or "new"; a branch that lacks a
// key it needs, and a key of a branch not chosen (or of no branch), are
// refused, naming the line of the branch or of the stray key. port is a
// number from 1 to 65535, report an endpoint as the report step reads it.
// Whether a branch is needed at all depends on the server found, which the
// run decides.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace installer::unattended {

struct Answers {
  std::optional<std::string> host;
  std::optional<std::string> port;
  std::optional<std::string> email;
  std::optional<std::string> alias;
  std::optional<std::string> alias_url;
  std::optional<std::string> install_dir;
  std::optional<std::string> alias_dir;
  std::optional<std::string> cgi;
  std::optional<std::string> cgi_url;
  std::optional<std::string> cgi_dir;
  std::optional<std::string> web_user;
  std::optional<std::string> server_config;
  std::optional<std::string> extract_dir;
  std::optional<std::string> report;
  std::optional<std::string> admin_password;
};

struct ParsedAnswers {
  std::optional<Answers> answers;  // set when the file is sound
  std::string error;               // otherwise why not, naming the line
};

// Reads the text of an answers file and checks it.
ParsedAnswers parse_answers(std::string_view text);

}  // namespace installer::unattended
