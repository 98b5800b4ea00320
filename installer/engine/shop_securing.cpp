/*
 * Secures the installed shops in a fixed order. First guard builds the default safeguards from the
 * shops' configuration files and has the web server write and reload its guard. Then each shop's
 * database gets the administrator password through shop_command. Last, check_served_shops proves
 * that the pages are served and the tables refused. Each step runs only if the one before it
 * passed, and notes gathered before a later failure are kept.
 */
#include "installer/engine/shop_securing.h"

#include "installer/engine/admin_password.h"
#include "installer/engine/safeguards.h"
#include "installer/engine/served_checks.h"
#include "installer/port/config_files.h"

namespace installer::engine {

namespace {

std::string shop_file(const InstalledShops& shops, const std::string& shop, const std::string& path) {
  // Joins the parts with "/". For example, "/srv/tw", "sample" and "db" give "/srv/tw/sample/db".
  return shops.install_dir + "/" + shop + "/" + path;
}

std::optional<std::string> guard(WebServer& server, const InstalledShops& shops) {
  std::vector<std::string> configs;
  for (const std::string& shop : shops.shops)
    configs.push_back(port::read_whole_file(shop_file(shops, shop, "config/shop.conf")).value_or(""));
  const RootWrite written = server.guard_shop(
      {shops.install_dir, shops.program_url, default_safeguards(shops.install_dir, shops.merchant_email, configs)});
  // A guard that was not written is reported apart from one that was written but not taken on by a
  // reload.
  if (!written.written)
    return "The web server's configuration could not be extended to protect the shops: " + written.note;
  if (!written.reloaded) return "The web server did not take on the protection of the shops: " + written.note;
  return std::nullopt;
}

}  // namespace

SecuringOutcome secure_installed_shops(WebServer& server, const ServedShop& served, const InstalledShops& shops) {
  SecuringOutcome outcome;
  outcome.failure = guard(server, shops);
  if (outcome.failure) return outcome;
  for (const std::string& shop : shops.shops) {
    const std::string database = shop_file(shops, shop, "db");
    // The command runner is bound to this shop's database path and captures by reference, so it is
    // used only within this iteration.
    const ShopCommand run = [&](const std::string& command, const std::vector<std::string>& arguments) {
      return shop_command(served, shops.program_url, database, command, arguments);
    };
    const AdminPasswordOutcome password = ensure_admin_password(run, shops.admin_password);
    if (password.result == AdminPasswordResult::kFailed) {
      // An empty answer from the password step is reported as no answer through the web server.
      outcome.failure = "The shop in " + database + " did not take its administrator password (" +
                        (password.answer.empty() ? "no answer through the web server" : password.answer) + ")";
      return outcome;
    }
    if (password.result == AdminPasswordResult::kKept)
      outcome.notes.push_back("The shop in " + database + " keeps the administrator password it had.");
  }
  // The served checks run only after every shop took or kept its password. Their result becomes
  // the failure, which is nothing on success.
  outcome.failure = check_served_shops([&](const std::string& path) { return get_status(served, path); },
                                       shops.alias_url, shops.shops);
  return outcome;
}

}  // namespace installer::engine
