#include "tests/support/web_sites.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "tests/support/lighttpd.h"

namespace fs = std::filesystem;

WebSite::WebSite(const std::string& conf_name) : conf(dir.file(conf_name)), port(free_loopback_port()) {
  ::chmod(dir.path().c_str(), 0755);
  for (const char* sub : {"conf-available", "conf-enabled", "htdocs", "cgi-bin", "static"})
    fs::create_directory(dir.file(sub));
}

void WebSite::stop() {
  server_.reset();
  up = false;
}

void WebSite::start() {
  server_ = std::make_unique<ForegroundServer>(command_, port);
  up = server_->up();
}

LighttpdSite::LighttpdSite(const std::string& extra) : WebSite("lighttpd.conf") {
  write_file(conf, "server.modules = ( \"mod_access\", \"mod_alias\", \"mod_cgi\" )\n"
                   "server.document-root = \"" + dir.path() + "/htdocs/\"\n"
                   "server.bind = \"127.0.0.1\"\n"
                   "server.port = " + std::to_string(port) + "\n"
                   "server.errorlog = \"" + dir.path() + "/error.log\"\n"
                   "server.max-worker = 0\n"
                   "alias.url = ( \"/cgi-bin/\" => \"" + cgi_bin + "/\",\n"
                   "              \"/static/\" => \"" + static_dir + "/\" )\n"
                   "$HTTP[\"url\"] =^ \"/cgi-bin/\" { cgi.assign = ( \"\" => \"\" ) }\n"
                   "include \"" + dir.path() + "/conf-enabled/*.conf\"\n" + extra);
  command_ = "exec lighttpd -D -f '" + conf + "'";
  start();
}

ApacheSite::ApacheSite() : WebSite("apache2.conf") {
  write_file(dir.file("envvars"), "export APACHE_RUN_USER=www-data\n"
                                  "export APACHE_RUN_GROUP=www-data\n"
                                  "export APACHE_PID_FILE=" + dir.path() + "/apache2.pid\n");
  std::string text = "ServerName 127.0.0.1\n"
                     "Listen 127.0.0.1:" + std::to_string(port) + "\n"
                     "PidFile ${APACHE_PID_FILE}\n"
                     "ErrorLog \"" + dir.path() + "/error.log\"\n";
  for (const char* module : {"mpm_prefork", "authz_core", "alias", "cgi"})
    text += std::string("LoadModule ") + module + "_module /usr/lib/apache2/modules/mod_" + module + ".so\n";
  text += "User ${APACHE_RUN_USER}\n"
          "Group ${APACHE_RUN_GROUP}\n"
          "StartServers 1\n"
          "DocumentRoot \"" + dir.path() + "/htdocs\"\n"
          "<Directory />\n    Require all denied\n</Directory>\n"
          "<Directory \"" + dir.path() + "/htdocs\">\n    Require all granted\n</Directory>\n"
          "ScriptAlias /cgi-bin/ \"" + cgi_bin + "/\"\n"
          "<Directory \"" + cgi_bin + "\">\n    Require all granted\n</Directory>\n"
          "Alias /static \"" + static_dir + "\"\n"
          "<Directory \"" + static_dir + "\">\n    Require all granted\n</Directory>\n"
          "IncludeOptional conf-enabled/*.conf\n";
  write_file(conf, text);
  command_ = ". '" + dir.file("envvars") + "'; exec apache2 -DFOREGROUND -f '" + conf + "' -d '" + dir.path() + "'";
  start();
}

ReportListener::ReportListener() : fd_(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t size = sizeof address;
  if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
      ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &size) == 0)
    port_ = ntohs(address.sin_port);
  timeval wait{2, 0};
  ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
}

ReportListener::~ReportListener() { ::close(fd_); }

std::string ReportListener::receive() const {
  char buffer[1024];
  const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
  return got < 0 ? std::string() : std::string(buffer, static_cast<std::size_t>(got));
}
