/*
 * Builds the texts that take a value only known at run time, such as a path, a user name or the
 * server's reason, by joining fixed wording with that value through the local helper text. Inside
 * a text, a line break is a line feed followed by a carriage return. The texts that name paths get
 * them from helpers in the included headers (unpacked_program, sample_database_dir, kProgramName),
 * so each message names the same files the installing steps use.
 */
#include "installer/engine/messages.h"

#include "installer/engine/config_rewrite.h"
#include "installer/engine/program_copy.h"

namespace installer::engine {
namespace {

// Joins up to three pieces in order; the unused ones default to empty views, so text(a, b) is a
// followed by b. Callers can pass literals, std::string or views alike.
std::string text(std::string_view a, std::string_view b = {}, std::string_view c = {}) {
  std::string joined(a);
  joined += b;
  joined += c;
  return joined;
}

}  // namespace

std::string not_valid_email(std::string_view address, std::string_view problem) {
  // The problem goes on a line of its own: for address "a@" and problem P the result is "a@ is a
  // not valid email address", then line feed and carriage return, then P.
  return text(address, kNotValidEmail, "\n\r") + std::string(problem);
}

std::string no_extract_privileges(std::string_view install_dir) {
  return text("You haven't privileges for extracting Velcora Tradewell\n\rinto ", install_dir, " directory.");
}

std::string directory_not_exists(std::string_view directory) { return text("Directory ", directory, " not exists."); }

std::string archive_missing(std::string_view archive_path) {
  return text("Can't find file ", archive_path, "\n\rRun setup again, please..");
}

std::string program_missing(std::string_view install_dir) {
  // The path comes from unpacked_program, not from install_dir alone; for "/srv/tw" the test
  // expects "/srv/tw/cgi/shop".
  return text("Can't find file ", unpacked_program(install_dir), "\n\rUnpack again, please..");
}

std::string program_copy_failed(std::string_view cgi_path) {
  // kProgramName is joined into the first piece, giving "Can't copy shop to " followed by the
  // cgi-bin path and the hint on a second line.
  return text("Can't copy " + std::string(kProgramName) + " to ", cgi_path,
              "\n\rProbably you haven't required disk space or privileges.");
}

std::string cant_create_alias(std::string_view note) {
  // An empty note falls back to the constant about registry write permissions; any other note, for
  // example a configuration file the server could not write, goes on a second line below a shorter
  // heading.
  return note.empty() ? kCantCreateAlias : text("Can't create alias.\n\r", note);
}

// kUserNotFound already ends in ": ", so the name follows with no separator added: "User not
// found: www-data".
std::string user_not_found(std::string_view web_user) { return text(kUserNotFound, web_user); }

std::string finish_address(std::string_view host, std::string_view port, std::string_view alias_url) {
  // An empty port and "80" both leave the host as it is; any other value is appended, so "8080"
  // gives "shop.example:8080".
  const std::string host_and_port = port.empty() || port == "80" ? std::string(host) : text(host, ":", port);
  while (!alias_url.empty() && alias_url.back() == '/') alias_url.remove_suffix(1);
  std::string site = text("http://", host_and_port, alias_url);
  return "After finishing installation point your browser to " + site + "/sample/index.html or " + site +
         "/dbfsample/index.html for test your installation";
}

std::string socket_library_not_loaded(std::string_view socket_library) {
  return text("Fine, it's runned ok but ", socket_library,
              " couldn't be loaded by your Web Server\n\r"
              "Probably you need to change permissions for this file to allow Web Server load it.\n\r"
              "Set permissions and press \"Finish\" button to finalizing installation.");
}

std::string not_reloaded(std::string_view note) {
  return "The web server did not take on the new configuration: " + std::string(note);
}

std::string install_dir_refused(std::string_view why) {
  return "The installation directory cannot be used safely:\n\r" + std::string(why);
}

std::string write_refused(std::string_view path, std::string_view why) {
  return "Setup will not write " + std::string(path) + ":\n\r" + std::string(why);
}

std::string not_undone(std::string_view what) {
  return "Setup could not undo everything it had done:\n\r" + std::string(what);
}

std::string admin_password_note(std::string_view password) {
  return "The administrator password of the sample shops is " + std::string(password) +
         " (a shop that already has one keeps its own).";
}

std::string rights_not_granted(std::string_view web_user, std::string_view install_dir) {
  // Names both sample shops' database directories; for install directory "/srv/tw" they are
  // "/srv/tw/sample/db" and "/srv/tw/dbfsample/db".
  return "Tradewell setup program can't set read/write permissions for your web-server user (" + std::string(web_user) +
         ") to\n\r" + sample_database_dir(install_dir, kSampleShop) + " or/and " +
         sample_database_dir(install_dir, kSecondSampleShop) + " directories.\n\rPlease, set permissions manually.";
}

}  // namespace installer::engine
