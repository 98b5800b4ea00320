#include "tests/support/lighttpd.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "tests/support/scratch_dir.h"

namespace {

sockaddr_in loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

const char* lighttpd_binary() {
  for (const char* path : {"/usr/sbin/lighttpd", "/usr/bin/lighttpd"})
    if (access(path, X_OK) == 0) return path;
  return "lighttpd";
}

}  // namespace

int free_loopback_port() {
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address = loopback(0);
  socklen_t length = sizeof address;
  int port = 0;
  if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
      getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
    port = ntohs(address.sin_port);
  close(fd);
  return port;
}

bool wait_for_port(int port, pid_t server) {
  for (int attempt = 0; attempt < 200; ++attempt) {
    if (server > 0 && waitpid(server, nullptr, WNOHANG) == server) return false;
    int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = loopback(port);
    bool up = connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    close(fd);
    if (up) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

Lighttpd::Lighttpd(const std::string& root, const std::map<std::string, std::string>& programs,
                   const std::map<std::string, std::string>& cgi_env, const std::string& extra_config)
    : root_(root) {
  namespace fs = std::filesystem;
  fs::create_directories(root + "/htdocs");
  fs::create_directories(root + "/cgi-bin");
  for (const auto& [name, binary] : programs) {
    std::error_code ignored;
    fs::remove(root + "/cgi-bin/" + name, ignored);
    fs::create_symlink(fs::absolute(binary), root + "/cgi-bin/" + name);
  }
  port_ = free_loopback_port();
  std::string environment;
  for (const auto& [name, value] : cgi_env)
    environment += (environment.empty() ? "\"" : ", \"") + name + "\" => \"" + value + "\"";
  write_file(root + "/lighttpd.conf",
             "server.modules = (\"mod_alias\", \"mod_cgi\", \"mod_setenv\")\n"
             "server.document-root = \"" + root + "/htdocs\"\n"
             "server.bind = \"127.0.0.1\"\n"
             "server.port = " + std::to_string(port_) + "\n"
             "server.errorlog = \"" + root + "/lighttpd-error.log\"\n"
             "server.max-worker = 0\n"
             "alias.url = (\"/cgi-bin/\" => \"" + root + "/cgi-bin/\")\n"
             "$HTTP[\"url\"] =~ \"^/cgi-bin/\" { cgi.assign = (\"\" => \"\") }\n"
             "setenv.add-environment = (" + environment + ")\n" + extra_config);
  pid_ = fork();
  if (pid_ == 0) {
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    execl(lighttpd_binary(), "lighttpd", "-D", "-f", (root + "/lighttpd.conf").c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  if (!wait_for_port(port_, pid_)) port_ = 0;
}

Lighttpd::~Lighttpd() {
  if (pid_ > 0) {
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
  }
}

std::string Lighttpd::error_log() const { return read_file(root_ + "/lighttpd-error.log"); }
