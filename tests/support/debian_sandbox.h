// The web servers as Debian ships them, run by a test without touching the
// machine: a private mount and network namespace that the test process
// itself enters, so that the code under test sees /etc/lighttpd,
// /etc/apache2 and port 80 exactly where an administrator has them.
//
// The constructor (as root) copies the shipped /etc/lighttpd, /etc/apache2,
// /var/www, /var/cache/lighttpd and /var/lib/apache2 (a2enmod's state) into
// a scratch directory, enters new mount and network namespaces (mounts
// private, loopback up, no other interface) and there puts the copies over
// the originals, with empty directories over /var/log/lighttpd,
// /var/log/apache2, /usr/lib/cgi-bin and /srv and a fresh tmpfs over /run
// (so no service manager is seen).
// Everything the test writes under these paths lands in the copies.
// `ok()` tells whether all of that worked, `failure()` why not (a test skips
// then). Enable modules the Debian way with run_shell, for instance
// "lighttpd-enable-mod cgi" or "a2enmod cgid".
//
// `start` runs a shell command line that starts a server (in the
// foreground, "lighttpd -D -f /etc/lighttpd/lighttpd.conf", or as a daemon
// as Debian's scripts do, "lighttpd -f ..." or "apache2ctl start") as a
// KeptServer, which adopts whatever it leaves running; it answers once
// something accepts connections on 127.0.0.1:port, false when nothing does.
// `stop_servers` stops every process started so far, daemons and their
// workers included; the destructor does that too, then returns the test
// process to the machine's namespaces and removes the copies. When the test
// process dies, the keepers stop their servers.
//
// The test process must be single-threaded when it constructs the sandbox.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "tests/support/kept_server.h"
#include "tests/support/scratch_dir.h"

class DebianSandbox {
 public:
  DebianSandbox();
  ~DebianSandbox();
  DebianSandbox(const DebianSandbox&) = delete;
  DebianSandbox& operator=(const DebianSandbox&) = delete;

  bool ok() const { return failure_.empty(); }
  const std::string& failure() const { return failure_; }

  bool start(const std::string& command, int port);
  void stop_servers();

 private:
  bool enter();
  bool bind_copies();

  ScratchDir scratch_;
  std::string failure_;
  int machine_mounts_ = -1;
  int machine_network_ = -1;
  int machine_cwd_ = -1;
  std::vector<std::unique_ptr<KeptServer>> servers_;
};
