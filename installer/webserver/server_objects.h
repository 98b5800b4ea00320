// The web server object for the server the wizard identified.
//
// Microsoft Internet Information Server gets its object by version
// (iis_server.h: "2.0", "3.0", "4.0", nothing for another); lighttpd and
// Apache httpd get theirs whatever their version, on the configuration
// given in `locations` or else the one of the server that listens on its
// host and port (locate_lighttpd, locate_apache: without either, the object
// finds nothing and says why). An unknown server gets nothing: the wizard
// only unpacks.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "installer/webserver/web_server.h"

namespace installer {

enum class ServerProduct { unknown, iis, lighttpd, apache };

struct ServerLocations {
  std::string registry;         // the registry store (registry_location.h)
  std::string lighttpd_config;  // empty: found
  std::string apache_config;    // empty: found
  std::string host;             // where the wizard found the server
  int port = 0;
};

std::unique_ptr<WebServer> create_web_server(ServerProduct product, std::string_view version,
                                             const ServerLocations& locations);

}  // namespace installer
