/*
 * Maps the identified product to its WebServer object. Iis objects come by version through
 * create_server_object, lighttpd and Apache objects wrap the configuration located from the named
 * file or from host and port, and an unknown product falls out of the switch to nullptr.
 */
#include "installer/webserver/server_objects.h"

#include "installer/webserver/apache_server.h"
#include "installer/webserver/iis_server.h"
#include "installer/webserver/lighttpd_server.h"

namespace installer {

std::unique_ptr<WebServer> create_web_server(ServerProduct product, std::string_view version,
                                             const ServerLocations& locations) {
  switch (product) {
    case ServerProduct::iis:
      return create_server_object(version, locations.registry);
    case ServerProduct::lighttpd:
      return std::make_unique<LighttpdServer>(
          locate_lighttpd(locations.lighttpd_config, locations.host, locations.port));
    case ServerProduct::apache:
      return std::make_unique<ApacheServer>(locate_apache(locations.apache_config, locations.host, locations.port));
    case ServerProduct::unknown:
      break;
  }
  return nullptr;
}

}  // namespace installer
