// CreateServerObject: the web server object for the server that the probe
// identified (webserver/server_objects.h), with the registry store and the
// server configuration from the options: the registry store given, else
// TRADEWELL_REGISTRY, else its default; the configuration file given, else
// the one of the server that listens on `host` and `port` (the wizard's page
// 1). An unknown server has no object.
#pragma once
#include <memory>

#include "installer/install_steps/install_options.h"
#include "installer/probes/server_verdict.h"
#include "installer/webserver/web_server.h"

namespace installer::install_steps {

std::unique_ptr<WebServer> CreateServerObject(const probes::ServerIdentity& server, const InstallOptions& options,
                                              const std::string& host, const std::string& port);

}  // namespace installer::install_steps
