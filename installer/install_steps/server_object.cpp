/*
 * Builds the web server object for a server the probe identified. It maps the probe's product onto
 * the web server product and turns the port text into a number. It then bundles the registry
 * location, server configuration, host and port into ServerLocations for create_web_server; an
 * unknown server yields no object.
 */
#include "installer/install_steps/server_object.h"

#include <charconv>

#include "installer/port/registry_location.h"
#include "installer/webserver/server_objects.h"

namespace installer::install_steps {

namespace {

// Maps each known product by name; probes' unknown, and any value outside the listed cases, falls
// through to ServerProduct::unknown.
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

std::unique_ptr<WebServer> CreateServerObject(const probes::ServerIdentity& server, const InstallOptions& options,
                                              const std::string& host, const std::string& port) {
    if (server.UnknownServer) return nullptr;
    int port_number = 0;  // 0: none, when the text is not a port (the probe refused it already)
    const auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), port_number);
    // from_chars must consume the whole text and give 1..65535: "80x" stops early, while "0" and
    // "70000" fall outside, so each leaves the port at 0.
    if (error != std::errc() || end != port.data() + port.size() || port_number < 1 || port_number > 65535)
        port_number = 0;
    const ServerLocations locations{port::registry_location(options.registry), options.server_config,
                                    options.server_config, host, port_number};
    return create_web_server(product_of(server.product), server.ServerVersion, locations);
}

}  // namespace installer::install_steps
