/*
 * Turns the server identity found by the probe into a web server object. It maps the probe's
 * product to the engine's product and fills the server locations from the plan.
 */
#include "installer/engine/server_object.h"

#include "base/port_number.h"
#include "installer/port/registry_location.h"
#include "installer/webserver/server_objects.h"

namespace installer::engine {

namespace {

ServerProduct product_of(probes::ServerProduct product) {
  switch (product) {
    case probes::ServerProduct::iis:
      return ServerProduct::iis;
    case probes::ServerProduct::lighttpd:
      return ServerProduct::lighttpd;
    case probes::ServerProduct::apache:
      return ServerProduct::apache;
    // unknown, and any value outside the listed ones, falls through to ServerProduct::unknown.
    case probes::ServerProduct::unknown:
      break;
  }
  return ServerProduct::unknown;
}

}  // namespace

std::unique_ptr<WebServer> create_server_object(const probes::ServerIdentity& server, const Plan& plan) {
  // An identity marked unknown gets no object, so callers must allow for nullptr.
  if (server.unknown) return nullptr;
  // 0: none, when the text is not a port (the probe refused it already).
  const int port_number = base::parse_port(plan.port).value_or(0);
  const ServerLocations locations{port::registry_location(plan.registry), plan.server_config, plan.server_config,
                                  plan.host, port_number};
  return create_web_server(product_of(server.product), server.version, locations);
}

}  // namespace installer::engine
