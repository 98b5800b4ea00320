/*
 * Builds a test lighttpd: it makes htdocs and cgi-bin under the root, links each program into
 * cgi-bin, and writes a configuration through LighttpdOptions. It then hands the command line to a
 * KeptServer, which waits for the port.
 */
#include "tests/support/lighttpd.h"

#include <filesystem>

#include "tests/support/lighttpd_options.h"
#include "tests/support/scratch_dir.h"

Lighttpd::Lighttpd(const std::string& root, const std::map<std::string, std::string>& programs,
                   const std::map<std::string, std::string>& cgi_env, const std::string& extra_config)
    : root_(root), port_(free_loopback_port()) {
  namespace fs = std::filesystem;
  fs::create_directories(root + "/htdocs");
  fs::create_directories(root + "/cgi-bin");
  for (const auto& [name, binary] : programs) {
    std::error_code ignored;
    // create_symlink fails when the name already exists, so a link left from an earlier
    // construction in the same root is removed first; a missing one is ignored.
    fs::remove(root + "/cgi-bin/" + name, ignored);
    // The target is made absolute so the link resolves wherever cgi-bin sits.
    fs::create_symlink(fs::absolute(binary), root + "/cgi-bin/" + name);
  }
  LighttpdOptions config;
  config.port = port_;
  config.document_root = root + "/htdocs";
  config.error_log = root + "/lighttpd-error.log";
  config.modules = {"mod_alias", "mod_cgi", "mod_setenv"};
  config.aliases = {{"/cgi-bin/", root + "/cgi-bin/"}};
  config.cgi_bins = {"/cgi-bin/"};
  config.environment.assign(cgi_env.begin(), cgi_env.end());
  config.extra = extra_config;
  write_file(root + "/lighttpd.conf", config.text());
  server_ = std::make_unique<KeptServer>(lighttpd_command(root + "/lighttpd.conf"), port_);
}

std::string Lighttpd::error_log() const { return read_file(root_ + "/lighttpd-error.log"); }
