// CreateServerObject: the web server object for the server that the probe
// identified. The Windows family by its version over the registry store
// ("2.0" and "3.0" one object, "4.0" the other with its edition from the
// store; another version none); lighttpd and Apache httpd over their
// configuration, found from the option, else from the running server, else
// Debian's default. An unknown server has no object.
#pragma once
#include <memory>

#include "installer/install_steps/install_options.h"
#include "installer/probes/server_verdict.h"
#include "installer/webserver/web_server.h"

namespace installer::install_steps {

std::unique_ptr<WebServer> CreateServerObject(const probes::ServerIdentity& server, const InstallOptions& options);

}  // namespace installer::install_steps
