// What the wizard asks of the web server it installs into, whichever it is.
//
// A root is a URL the server serves and the directory behind it. The cgi-bin
// reading answers the roots that may run programs; the alias reading answers
// every root, each marked usable or not for the shop's files, in the order
// the server's configuration gives them. `found` is false when the server's
// configuration could not be read at all; every reading is fresh, never a
// list kept from an earlier one.
//
// Adding a root answers `written` true only when the server's configuration
// holds the new root afterwards; `reloaded` tells whether the running server
// was told to take it on (else the administrator must restart it), and
// `note` says why a write or a reload did not happen, for the log.
//
// A cgi-bin reading that finds CGI not enabled in the server at all says so
// in `cgi_not_enabled`, with what the administrator runs to enable it; a
// reading that finds nothing may say why in `why_not_found` (for instance
// that no server of the kind listens on the chosen port, so that its
// configuration file must be named).
//
// An installation then guards its shop (`guard_shop`): the server refuses
// every URL that reaches a directory named "db" at or below the installation
// directory, whatever alias or document root reaches it, and passes the
// given CGI variables to the installed program only. The guard replaces an
// earlier guard of the same installation directory (a second run is an
// upgrade), is checked by the server's own check and reloaded like a new
// root. `save_config` takes the product's configuration as it stands;
// `restore_config` puts such a snapshot back and reloads, so that a failed
// run leaves the server as it was.
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace installer {

struct Root {
  std::string url;
  std::string directory;
  bool usable = false;  // alias reading: the shop's files may go there
};

struct RootReading {
  bool found = false;
  std::vector<Root> roots;
  std::string cgi_not_enabled;  // cgi-bin reading: empty, or why no root can run programs
  std::string why_not_found;    // found false: why, when it is known
};

struct RootWrite {
  bool written = false;
  bool reloaded = false;
  std::string note;
};

// What an installation asks the server to enforce for the shop it installed.
struct ShopGuard {
  std::string install_dir;  // every URL that reaches a directory named "db" at or below it is refused
  std::string program_url;  // the installed program's URL, e.g. "/cgi-bin/shop"
  std::vector<std::pair<std::string, std::string>> environment;  // CGI variables for program_url only
};

// The product's configuration file and whether it is enabled, as they stand.
struct ConfigSnapshot {
  std::optional<std::string> text;  // none: there was no file
  bool enabled = false;
};

// The name under which the shop program is copied into a cgi-bin and requested.
inline constexpr std::string_view kProgramName = "shop";

inline constexpr std::string_view kCgiBinNotDetected =
    "Setup couldn't detect your cgi-bin\n\rEnter path and URL to your cgi-bin manually";

class WebServer {
 public:
  virtual ~WebServer() = default;

  virtual RootReading read_cgi_roots() = 0;
  virtual RootReading read_alias_roots() = 0;
  virtual RootWrite add_cgi_root(const std::string& url, const std::string& directory) = 0;
  virtual RootWrite add_alias_root(const std::string& url, const std::string& directory) = 0;
  // The account under which the server reaches the disk; empty when unknown.
  virtual std::string read_server_user() = 0;
  virtual bool full_server() const = 0;

  virtual RootWrite guard_shop(const ShopGuard& guard) = 0;
  virtual ConfigSnapshot save_config() = 0;
  virtual RootWrite restore_config(const ConfigSnapshot& snapshot) = 0;
};

}  // namespace installer
