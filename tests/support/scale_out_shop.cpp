/*
 * Sets up and drives the scale-out script for one test. `missing` checks the machine first. The
 * constructor waits for an exclusive flock on a shared lock file, picks three free loopback ports
 * and runs the script's start with them; the destructor runs stop and then gives up the lock. The
 * brick helpers parse `gluster volume status --xml` by plain text search, so `kill_brick` and
 * `restart_bricks` act on the bricks in the order that `brick_pids` reports them.
 */
#include "tests/support/scale_out_shop.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <thread>

#include "tests/support/loopback_port.h"
#include "tests/support/shop_runner.h"

namespace fs = std::filesystem;

namespace {

bool program_found(const std::string& name) {
  // The sbin directories are added so that daemons such as glusterd are found even when the test's
  // PATH leaves them out; empty entries are skipped.
  std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  path += ":/usr/sbin:/sbin";
  std::stringstream directories(path);
  std::string directory;
  while (std::getline(directories, directory, ':'))
    if (!directory.empty() && ::access((directory + "/" + name).c_str(), X_OK) == 0) return true;
  return false;
}

// The text of the first <tag> element in `xml` from `from` on.
std::string element(const std::string& xml, const std::string& tag, std::size_t from) {
  const std::size_t start = xml.find("<" + tag + ">", from);
  if (start == std::string::npos) return "";
  // Skips "<", the tag and ">": for "pid" the text starts 5 characters after the match.
  const std::size_t text = start + tag.size() + 2;
  return xml.substr(text, xml.find("</" + tag + ">", text) - text);
}

ProcessResult run_script(const std::string& action, const std::string& root,
                         const std::map<std::string, std::string>& settings) {
  ProcessSpec command;
  command.argv = {"/bin/sh", source_path("scripts/scale-out.sh"), action, root};
  command.env = inherited_environment();
  // Settings replace inherited variables of the same name.
  for (const auto& [name, value] : settings) command.env[name] = value;
  return run_process(command);
}

}  // namespace

std::string ScaleOutShop::missing() {
  // The checks run in order and only the first failing one is reported; "" means nothing is
  // missing.
  if (::geteuid() != 0) return "the volume's mounts need root";
  if (::access("/dev/fuse", R_OK | W_OK) != 0) return "/dev/fuse cannot be opened";
  const std::pair<const char*, const char*> programs[] = {
      {"glusterd", "Debian glusterfs-server"},  {"gluster", "Debian glusterfs-server"},
      {"glusterfs", "Debian glusterfs-client"}, {"lighttpd", "Debian lighttpd"},
      {"smtp-sink", "Debian postfix"},          {"unshare", "Debian util-linux"},
      {"mountpoint", "Debian util-linux"},      {"curl", "Debian curl"},
  };
  for (const auto& [program, package] : programs)
    if (!program_found(program)) return std::string(program) + " is missing (" + package + ")";
  return "";
}

ScaleOutShop::ScaleOutShop()
    : root_(scratch_.path() + "/scale-out"), volume_("tradewell-test-" + std::to_string(::getpid())) {
  const std::string turn = (fs::temp_directory_path() / "tradewell-scale-out-test.lock").string();
  turn_ = ::open(turn.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  // flock blocks until any other holder closes its descriptor, and this descriptor stays open
  // until the destructor, so the turn lasts as long as the object. On failure started_ stays
  // false.
  if (turn_ < 0 || ::flock(turn_, LOCK_EX) != 0) {
    output_ = "cannot take turns by " + turn;
    return;
  }
  for (int& port : ports_) port = free_loopback_port();
  // For build/bin/shop this gives the directory build.
  const std::string build = fs::absolute(shop_binary()).parent_path().parent_path().string();
  ProcessResult start = run_script("start", root_,
                                   {{"BUILD", build},
                                    {"VOLUME", volume_},
                                    {"PORT", std::to_string(ports_[0])},
                                    {"PORT2", std::to_string(ports_[1])},
                                    {"MAIL_PORT", std::to_string(ports_[2])}});
  output_ = start.out + start.err;
  started_ = start.status == 0;
}

ScaleOutShop::~ScaleOutShop() {
  // stop runs whenever root_ exists, whether or not start succeeded, and before the lock is
  // closed, so the next waiting object gets the machine only after stop.
  if (fs::exists(root_)) run_script("stop", root_, {});
  if (turn_ >= 0) ::close(turn_);
}

std::string ScaleOutShop::shared_dir(const std::string& name) const {
  const std::string path = mount_point() + "/" + name;
  fs::create_directories(path);
  return path + "/";
}

ProcessResult ScaleOutShop::gluster(const std::string& arguments) const {
  ProcessSpec command;
  command.argv = {"/bin/sh", "-c", "gluster --mode=script " + arguments};
  command.env = inherited_environment();
  return run_process(command);
}

std::vector<int> ScaleOutShop::brick_pids() const {
  // One <node> per brick (and per daemon, whose path is not a brick's), with
  // <status> 1 while its process runs and <pid>.
  std::vector<int> pids;
  const std::string xml = gluster("volume status " + volume_ + " --xml").out;
  for (std::size_t node = xml.find("<node>"); node != std::string::npos; node = xml.find("<node>", node + 1)) {
    // Nodes whose path lacks "/bricks/" are daemons and are skipped; a brick whose status is not
    // "1" is listed as 0.
    if (element(xml, "path", node).find("/bricks/") == std::string::npos) continue;
    pids.push_back(element(xml, "status", node) == "1" ? std::atoi(element(xml, "pid", node).c_str()) : 0);
  }
  return pids;
}

void ScaleOutShop::kill_brick(int index) const {
  const std::vector<int> pids = brick_pids();
  // An index beyond the list, or a brick already down (pid 0), does nothing.
  if (index < static_cast<int>(pids.size()) && pids[index] > 0) ::kill(pids[index], SIGKILL);
}

// glusterd starts no brick whose process it still finds (a killed one that
// its parent has not yet reaped), so it is asked again until all run.
bool ScaleOutShop::restart_bricks() const {
  // Up to 60 checks 500 ms apart, about 30 seconds; the force start is sent again at tries 0, 10,
  // 20, 30, 40 and 50.
  for (int tries = 0; tries < 60; ++tries) {
    if (tries % 10 == 0) gluster("volume start " + volume_ + " force");
    const std::vector<int> pids = brick_pids();
    // Success needs exactly three bricks, none of them listed as 0.
    if (pids.size() == 3 && std::find(pids.begin(), pids.end(), 0) == pids.end()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  return false;
}
