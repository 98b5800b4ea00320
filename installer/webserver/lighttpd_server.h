// lighttpd, read through its own dump of the configuration (`lighttpd -p -f
// CONF`) and extended through the product's file (product_config.h) named
// kLighttpdProductFile, which Debian's lighttpd.conf takes in through
// `include "/etc/lighttpd/conf-enabled/*.conf"`.
//
// The configuration is the one given, else the one that the lighttpd
// listening on the chosen host and port was started with (-f, absolute);
// when no lighttpd listens there, or it was started without an absolute
// configuration path, nothing is guessed: `refused` says why and asks for
// the configuration file, every reading finds nothing and every write says so.
//
// Roots: the document root under "/", then the alias.url entries in their
// order: global ones, and those in blocks whose conditions are all on
// $HTTP["url"] and all met by a request below the alias (Debian's
// `lighttpd-enable-mod cgi` maps /cgi-bin/ inside $HTTP["url"] =~
// "^/cgi-bin/"). CGI runs for a root when mod_cgi is loaded and a cgi.assign
// is in effect for the request of kProgramName in it, judged the same way,
// with an extension the name ends with ("" takes every file). Those roots
// are the cgi-bin candidates; the others are usable for the shop's files.
// Without mod_cgi the cgi-bin reading says so (kLighttpdCgiNotEnabled). The
// user is server.username, "www-data" when unset. A dump that fails or does
// not parse reads as found false.
//
// A new alias maps the URL to the directory and answers 403 for every path
// below it with a "db" component (the shop's tables); a new cgi-bin maps the
// URL and runs every file in it as CGI. The modules these need are loaded by
// the same file when the configuration lacks them.
//
// The shop's guard refuses, with url.access-deny, every URL that reaches a
// "db" directory at or below the installation directory through any
// document root or alias of the configuration (whatever block it stands
// in: refusing one URL too many is safe), and sets its variables with
// setenv.add-environment (added to the global ones) for every URL that
// reaches the installed program, with or without a path after it.
//
// `lighttpd -tt` checks each write before it counts, and the dump must then
// show what was written. The reload: every lighttpd server process (not its
// workers) started with this configuration file is told gracefully
// (graceful_reload.h); its log shows "server started" once it serves again.
// A server started with a relative configuration path would not find it
// again and is not told; the note asks for a restart.
#pragma once
#include <string>
#include <string_view>

#include "installer/webserver/web_server.h"

namespace installer {

inline constexpr std::string_view kLighttpdProductFile = "50-tradewell.conf";

inline constexpr std::string_view kLighttpdCgiNotEnabled =
    "CGI is not enabled in lighttpd\n\rRun \"lighttpd-enable-mod cgi\" and reload or restart lighttpd "
    "(\"service lighttpd force-reload\"), then run Setup again";

struct LighttpdSetup {
  std::string config_file;
  std::string program = "lighttpd";  // looked up in PATH unless it holds a "/"
  std::string refused;               // why there is no configuration to work on
};

LighttpdSetup locate_lighttpd(std::string_view option, const std::string& host, int port);

class LighttpdServer final : public WebServer {
 public:
  explicit LighttpdServer(LighttpdSetup setup);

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
  RootReading read_roots(bool cgi_bins_only);
  RootWrite add_root(const std::string& url, const std::string& directory, bool cgi_bin);
  void reload(RootWrite& outcome);

  LighttpdSetup setup_;
};

}  // namespace installer
