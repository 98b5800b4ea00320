// Apache httpd 2.4, read through its configuration files (apache_config.h)
// and extended through the product's file (product_config.h) named
// kApacheProductFile, which Debian's apache2.conf takes in through
// `IncludeOptional conf-enabled/*.conf`.
//
// The configuration is the one given, else the one of the apache2 that
// listens on the chosen host and port: its -f and -d, or the server's own
// defaults (`apache2 -V`) when it names none; its -D defines count for the
// reading either way. When no apache2 listens there, nothing is guessed:
// `refused` says why and asks for the configuration file, every reading
// finds nothing and every write says so.
//
// Variables: Debian's envvars file (sourced by /bin/sh with APACHE_CONFDIR
// set to the server root, as apache2ctl does) gives ${APACHE_RUN_USER} and
// the others; every command the object runs (`apache2 -t`) runs with them.
// The modules compiled in (`apache2 -l`) and the version (`apache2 -v`) judge
// the conditional sections. Roots: every DocumentRoot (under "/"), Alias and
// ScriptAlias, in their order, the same URL and directory only once. When
// mod_cgi or mod_cgid is loaded, ScriptAlias roots and roots at or below a
// <Directory> with ExecCGI are the cgi-bin candidates; without either, no
// root is, and the cgi-bin reading says so (kApacheCgiNotEnabled). The
// others are usable for the shop's files. The user is User ("" when unset).
//
// A new alias maps the URL to the directory, grants access to it, and denies
// every directory named "db" below it (<DirectoryMatch>, the shop's tables);
// a new cgi-bin is a ScriptAlias with access granted, refused while no CGI
// module is loaded. A directory whose name holds "*" or "?" is refused (as
// "[" already is): <Directory> would read it as a wildcard.
//
// The shop's guard denies, with <DirectoryMatch>, every directory named "db"
// at or below the installation directory as the server spells it (as given,
// resolved, and as each document root or alias reaching it through a
// symbolic link writes it), listing included; and sets its variables with
// SetEnv in a <LocationMatch> for every URL that reaches the installed
// program, with or without a path after it (mod_env loaded when missing).
//
// `apache2 -t` checks each write before it counts, and the configuration
// read again must then hold it. The reload: the process of the PidFile when
// it is that server, told gracefully (graceful_reload.h; its log shows
// "resuming normal operations" once it serves again); else the note says
// the server takes the change on when started.
#pragma once
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "installer/webserver/apache_config.h"
#include "installer/webserver/web_server.h"

namespace installer {

inline constexpr std::string_view kApacheProductFile = "tradewell.conf";

inline constexpr std::string_view kApacheCgiNotEnabled =
    "CGI is not enabled in Apache httpd\n\rRun \"a2enmod cgid\" and restart apache2 "
    "(\"systemctl restart apache2\" or \"apache2ctl restart\"), then run Setup again";

struct ApacheSetup {
  std::string config_file;
  std::string server_root;          // empty: the configuration file's directory
  std::string program = "apache2";  // looked up in PATH unless it holds a "/"
  std::set<std::string> defines;    // -D of the running server
  std::string refused;              // why there is no configuration to work on
};

ApacheSetup locate_apache(std::string_view option, const std::string& host, int port);

class ApacheServer final : public WebServer {
 public:
  explicit ApacheServer(ApacheSetup setup);

  RootReading read_cgi_roots() override;
  RootReading read_alias_roots() override;
  RootWrite add_cgi_root(const std::string& url, const std::string& directory) override;
  RootWrite add_alias_root(const std::string& url, const std::string& directory) override;
  std::string read_server_user() override;
  bool full_server() const override { return true; }
  RootWrite guard_shop(const ShopGuard& guard) override;
  ConfigSnapshot save_config() override;
  RootWrite restore_config(const ConfigSnapshot& snapshot) override;

 private:
  std::optional<ApacheConfig> read_config() const;
  RootReading read_roots(bool cgi_bins_only);
  RootWrite write_section(const std::string& name, const std::string& body, bool append,
                          const std::function<bool(const ApacheConfig&)>& in_effect);
  std::vector<std::string> with_envvars(std::vector<std::string> command) const;
  ApacheEnvironment environment() const;
  void reload(RootWrite& outcome);

  ApacheSetup setup_;
};

}  // namespace installer
