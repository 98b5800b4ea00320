// lighttpd, read through its own dump of the configuration (`lighttpd -p -f
// CONF`) and extended through the product's file (product_config.h) named
// kLighttpdProductFile, which Debian's lighttpd.conf takes in through
// `include "/etc/lighttpd/conf-enabled/*.conf"`.
//
// Roots: the document root under "/", then the global alias.url entries in
// their order. CGI runs for a root when mod_cgi is loaded and a cgi.assign
// is in effect for the request of kProgramName in it: set globally or in
// blocks whose conditions are all on $HTTP["url"] and all met, with an
// extension the name ends with ("" takes every file). Those roots are the
// cgi-bin candidates; the others are usable for the shop's files. The user is
// server.username, "www-data" when unset. A dump that fails or does not parse
// reads as found false.
//
// A new alias maps the URL to the directory and answers 403 for every path
// below it with a "db" component (the shop's tables); a new cgi-bin maps the
// URL and runs every file in it as CGI. The modules these need are loaded by
// the same file when the configuration lacks them. `lighttpd -tt` checks the
// configuration before the write counts, and the dump must then hold the new
// root. The reload: `systemctl reload lighttpd` when systemd runs the
// server; else SIGUSR1 to each lighttpd on this configuration that runs in
// the foreground (-D). A lighttpd that daemonised itself may have dropped the
// privileges it needs to start again and would die on it: it is not
// signalled, and the note asks for a restart.
#pragma once
#include <string>
#include <string_view>

#include "installer/webserver/web_server.h"

namespace installer {

inline constexpr std::string_view kLighttpdProductFile = "50-tradewell.conf";
inline constexpr std::string_view kDebianLighttpdConfig = "/etc/lighttpd/lighttpd.conf";

struct LighttpdSetup {
    std::string config_file;
    std::string program = "lighttpd";  // looked up in PATH unless it holds a "/"
};

// The configuration file given, else the one a running lighttpd was started
// with (-f, when absolute), else kDebianLighttpdConfig.
std::string locate_lighttpd_config(std::string_view option);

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
