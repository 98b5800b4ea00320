// The web server object for the server the wizard identified.
//
// Microsoft Internet Information Server gets its object by version
// (iis_server.h: "2.0", "3.0", "4.0", nothing for another); lighttpd and
// Apache httpd get theirs whatever their version, on the configuration
// given in `locations` or else found as their headers say
// (locate_lighttpd_config, locate_apache_config). An unknown server gets
// nothing: the wizard only unpacks.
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
};

std::unique_ptr<WebServer> create_web_server(ServerProduct product, std::string_view version,
                                             const ServerLocations& locations);

}  // namespace installer
