/*
 * Runs lighttpd or Apache on a scratch directory tree. The WebSite base makes the tree and picks
 * the port, and each subclass writes its configuration and sets command_. start and stop then
 * create and drop the KeptServer for that command and port.
 */
#include "tests/support/web_sites.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/apache_options.h"
#include "tests/support/lighttpd_options.h"
#include "tests/support/loopback_port.h"

namespace fs = std::filesystem;

WebSite::WebSite(const std::string& conf_name) : conf(dir.file(conf_name)), port(free_loopback_port()) {
  ::chmod(dir.path().c_str(), 0755);
  for (const char* sub : {"conf-available", "conf-enabled", "htdocs", "cgi-bin", "static"})
    fs::create_directory(dir.file(sub));
}

void WebSite::stop() {
  server_.reset();
  up = false;
}

void WebSite::start() {
  // command_ must already be set; both subclass constructors set it before calling start.
  server_ = std::make_unique<KeptServer>(command_, port);
  up = server_->up();
}

LighttpdSite::LighttpdSite(const std::string& extra) : WebSite("lighttpd.conf") {
  LighttpdOptions config;
  config.port = port;
  config.document_root = dir.path() + "/htdocs/";
  config.error_log = dir.path() + "/error.log";
  config.modules = {"mod_access", "mod_alias", "mod_cgi"};
  config.aliases = {{"/cgi-bin/", cgi_bin + "/"}, {"/static/", static_dir + "/"}};
  config.cgi_bins = {"/cgi-bin/"};
  config.extra = extra;
  // Any file placed in conf-enabled/ is read in through this include.
  config.include = dir.path() + "/conf-enabled/*.conf";
  write_file(conf, config.text());
  command_ = lighttpd_command(conf);
  start();
}

ApacheSite::ApacheSite() : WebSite("apache2.conf") {
  ApacheOptions config;
  config.port = port;
  config.server_root = dir.path();
  config.document_root = dir.path() + "/htdocs";
  config.error_log = dir.path() + "/error.log";
  config.script_aliases = {{"/cgi-bin/", cgi_bin}};
  config.aliases = {{"/static", static_dir}};
  // write_apache_config writes the configuration and returns the command that runs the server.
  command_ = write_apache_config(config, conf);
  start();
}
