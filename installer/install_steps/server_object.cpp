#include "installer/install_steps/server_object.h"

#include "installer/port/registry_location.h"
#include "installer/webserver/server_objects.h"

namespace installer::install_steps {

namespace {

ServerProduct product_of(probes::ServerProduct product) {
    switch (product) {
        case probes::ServerProduct::iis: return ServerProduct::iis;
        case probes::ServerProduct::lighttpd: return ServerProduct::lighttpd;
        case probes::ServerProduct::apache: return ServerProduct::apache;
        case probes::ServerProduct::unknown: break;
    }
    return ServerProduct::unknown;
}

}  // namespace

std::unique_ptr<WebServer> CreateServerObject(const probes::ServerIdentity& server, const InstallOptions& options) {
    if (server.UnknownServer) return nullptr;
    const ServerLocations locations{port::registry_location(options.registry), options.server_config,
                                    options.server_config};
    return create_web_server(product_of(server.product), server.ServerVersion, locations);
}

}  // namespace installer::install_steps
