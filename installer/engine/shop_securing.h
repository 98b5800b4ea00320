// The last part of an installation, once the program answers through the web
// server: the installed shops are made safe, and that is proven through the
// server before the installation may report success.
//
//   1. The server guards the installation (WebServer::guard_shop): no URL
//      reaches a "db" folder below the installation directory, and the
//      program's URL gets the default safeguards (safeguards.h) made from
//      the installation directory, the merchant's address and the shops'
//      configurations as they stand on the disk now. The guard must be
//      written and the server reloaded.
//   2. Each shop's database gets the administrator password
//      (admin_password.h), asked of the program through the server; a shop
//      whose merchant set a password of his own keeps it (said in `notes`).
//   3. Each shop's page is served and its database folder and tables are
//      refused (served_checks.h).
// The first step that fails ends the work; `failure` says what failed and
// why, in words for the administrator.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "installer/engine/served_shop.h"
#include "installer/webserver/web_server.h"

namespace installer::engine {

struct InstalledShops {
  std::string install_dir;
  std::string alias_url;
  std::string program_url;
  std::string merchant_email;
  std::string admin_password;
  std::vector<std::string> shops;  // directories under install_dir, each with config/shop.conf and db/
};

struct SecuringOutcome {
  std::optional<std::string> failure;
  std::vector<std::string> notes;
};

SecuringOutcome secure_installed_shops(WebServer& server, const ServedShop& served, const InstalledShops& shops);

}  // namespace installer::engine
