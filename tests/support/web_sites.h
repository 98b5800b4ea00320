// Web servers of a test's own for the installer's tests, each in a scratch
// directory that the web user can reach, laid out as Debian lays them out
// (conf-available, conf-enabled taken in) and listening on a free port of
// 127.0.0.1; `up` tells whether the server answered, and it is stopped with
// the fixture however the test ends.
//
// LighttpdSite: a document root htdocs/, an alias /cgi-bin/ that runs
// programs (cgi-bin/) and a static alias /static/ (static/); `extra`
// appends lines to its configuration (a server.tag, say). ApacheSite: the
// same roots, a ScriptAlias /cgi-bin/ and an Alias /static, its children
// running as www-data. `stop` stops the server, `start` starts it again on
// the same port.
#pragma once
#include <memory>
#include <string>

#include "tests/support/kept_server.h"
#include "tests/support/scratch_dir.h"

class WebSite {
 public:
  virtual ~WebSite() = default;
  ScratchDir dir;
  std::string conf;
  std::string cgi_bin = dir.file("cgi-bin");
  std::string static_dir = dir.file("static");
  int port;
  bool up = false;

  void stop();
  void start();

 protected:
  WebSite(const std::string& conf_name);
  std::string command_;
  std::unique_ptr<KeptServer> server_;
};

class LighttpdSite : public WebSite {
 public:
  explicit LighttpdSite(const std::string& extra = "");
};

class ApacheSite : public WebSite {
 public:
  ApacheSite();
};
