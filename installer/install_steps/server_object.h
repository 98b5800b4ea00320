// CreateServerObject: the web server object for the server that the probe
// identified (webserver/server_objects.h), with the registry store and the
// server configuration from the options: the registry store given, else
// TRADEWELL_REGISTRY, else its default; the configuration file given, else
// the one the running server was started with, else Debian's. An unknown
// server has no object.
#pragma once
#include <memory>

#include "installer/install_steps/install_options.h"
#include "installer/probes/server_verdict.h"
#include "installer/webserver/web_server.h"

namespace installer::install_steps {

std::unique_ptr<WebServer> CreateServerObject(const probes::ServerIdentity& server, const InstallOptions& options);

}  // namespace installer::install_steps
