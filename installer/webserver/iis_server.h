// Microsoft Internet Information Server, versions 2.0 to 4.0, whose virtual
// roots live in the registry store (installer/port/registry_store.h).
//
// Virtual roots: one string value per root under kVirtualRootsKey; the name
// is the URL, optionally followed by a comma and more text; the data is the
// directory, a comma, an account, a comma and the access flags as hex digits.
// Only the directory (up to the first comma) and the data's last characters
// are read; a value whose data has two characters or less carries no flags:
// it is no cgi-bin and not usable for the shop. The flag rules and the flags
// written for new roots depend on the version and, for 4.0, on the edition;
// they are the rows of a table in iis_server.cpp. New roots are written as
// the value named by the URL as given with the data directory + ",," + flags.
//
// The shop's guard, in the terms of virtual roots: for every root that
// serves the installation directory (or a directory inside it), every "db"
// directory found below the installation directory (four levels deep, links
// not followed) gets a virtual root of its own under that URL with the
// access flags "0": nothing may be read, run or listed there. Virtual roots
// carry no CGI variables: the note names those the server's own settings
// must give the program. The snapshot is the whole store file.
//
// `create_server_object` answers the object for the version texts "2.0",
// "3.0" and "4.0" (4.0 with its edition from `is_full_server`), nothing for
// any other. The cgi-bin reading of an unopenable key answers found false;
// the caller shows kCgiBinNotDetected.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "installer/webserver/web_server.h"

namespace installer {

inline constexpr std::string_view kVirtualRootsKey =
    "SYSTEM\\CurrentControlSet\\Services\\W3SVC\\Parameters\\Virtual Roots";
inline constexpr std::string_view kSetupKey = "SOFTWARE\\Microsoft\\INetStp";
inline constexpr std::string_view kFullServerGroup = "Microsoft Internet Information Server";

enum class IisEdition { version_2_or_3, version_4_full, version_4_personal };

class IisServer final : public WebServer {
 public:
  IisServer(std::string store_path, IisEdition edition);

  RootReading read_cgi_roots() override;
  RootReading read_alias_roots() override;
  RootWrite add_cgi_root(const std::string& url, const std::string& directory) override;
  RootWrite add_alias_root(const std::string& url, const std::string& directory) override;
  std::string read_server_user() override;  // "AnonymousUser" of kSetupKey
  bool full_server() const override;
  RootWrite guard_shop(const ShopGuard& guard) override;
  ConfigSnapshot save_config() override;
  RootWrite restore_config(const ConfigSnapshot& snapshot) override;

 private:
  RootWrite add_root(const std::string& url, const std::string& directory, std::string_view flags);

  std::string store_path_;
  IisEdition edition_;
};

// False only when kSetupKey opens, "IISProgramGroup" reads, and it differs
// from kFullServerGroup.
bool is_full_server(const std::string& store_path);

std::unique_ptr<WebServer> create_server_object(std::string_view version, const std::string& store_path);

}  // namespace installer
