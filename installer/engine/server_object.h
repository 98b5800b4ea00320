// The web server object for the server that the probe identified
// (webserver/server_objects.h), with the registry store and the server
// configuration of the plan: the registry store given, else
// TRADEWELL_REGISTRY, else its default; the configuration file given, else
// the one of the server that listens on the plan's host and port. An unknown
// server has no object.
#pragma once
#include <memory>

#include "installer/engine/plan.h"
#include "installer/probes/server_verdict.h"
#include "installer/webserver/web_server.h"

namespace installer::engine {

std::unique_ptr<WebServer> create_server_object(const probes::ServerIdentity& server, const Plan& plan);

}  // namespace installer::engine
