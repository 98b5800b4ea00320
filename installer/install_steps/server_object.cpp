#include "installer/install_steps/server_object.h"

#include "installer/port/registry_location.h"
#include "installer/webserver/apache_server.h"
#include "installer/webserver/iis_server.h"
#include "installer/webserver/lighttpd_server.h"

namespace installer::install_steps {

std::unique_ptr<WebServer> CreateServerObject(const probes::ServerIdentity& server, const InstallOptions& options) {
    if (server.UnknownServer) return nullptr;
    switch (server.product) {
        case probes::ServerProduct::iis:
            return create_server_object(server.ServerVersion, port::registry_location(options.registry));
        case probes::ServerProduct::lighttpd:
            return std::make_unique<LighttpdServer>(LighttpdSetup{locate_lighttpd_config(options.server_config)});
        case probes::ServerProduct::apache:
            return std::make_unique<ApacheServer>(locate_apache_config(options.server_config));
        case probes::ServerProduct::unknown:
            break;
    }
    return nullptr;
}

}  // namespace installer::install_steps
