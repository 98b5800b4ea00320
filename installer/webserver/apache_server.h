// Apache httpd 2.4, read through its configuration files (apache_config.h)
// and extended through the product's file (product_config.h) named
// kApacheProductFile, which Debian's apache2.conf takes in through
// `IncludeOptional conf-enabled/*.conf`.
//
// Variables: Debian's envvars file (sourced by /bin/sh with APACHE_CONFDIR
// set to the server root, as apache2ctl does) gives ${APACHE_RUN_USER} and
// the others; every command the object runs (`apache2 -t`) runs with them.
// Roots: every DocumentRoot (under "/"), Alias and ScriptAlias, in their
// order, the same URL and directory only once. ScriptAlias roots and roots at
// or below a <Directory> with ExecCGI are the cgi-bin candidates; the others
// are usable for the shop's files. The user is User ("" when unset).
//
// A new alias maps the URL to the directory, grants access to it, and denies
// every directory named "db" below it (<DirectoryMatch>, the shop's tables);
// a new cgi-bin is a ScriptAlias with access granted. `apache2 -t` checks the
// configuration before the write counts, and the configuration read again
// must then hold the new root. The reload: `systemctl reload apache2` when
// systemd runs the server; else SIGUSR1 (graceful) to the process of the
// PidFile when it is that server; else the note asks for a restart.
#pragma once
#include <map>
#include <string>
#include <string_view>

#include "installer/webserver/web_server.h"

namespace installer {

inline constexpr std::string_view kApacheProductFile = "tradewell.conf";
inline constexpr std::string_view kDebianApacheConfig = "/etc/apache2/apache2.conf";

struct ApacheSetup {
    std::string config_file;
    std::string server_root;           // empty: the configuration file's directory
    std::string program = "apache2";   // looked up in PATH unless it holds a "/"
};

// The configuration given, else the one a running apache2 was started with
// (-f and -d), else Debian's.
ApacheSetup locate_apache_config(std::string_view option);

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
    RootReading read_roots(bool cgi_bins_only);
    RootWrite add_root(const std::string& url, const std::string& directory, bool cgi_bin);
    std::vector<std::string> with_envvars(std::vector<std::string> command) const;
    std::map<std::string, std::string> variables() const;
    void reload(RootWrite& outcome);

    ApacheSetup setup_;
};

}  // namespace installer
