// The shop served by two web servers that share it on a GlusterFS volume,
// as scripts/scale-out.sh sets it up, for one test: a replica-3 volume of
// three bricks in a directory of the test's own, mounted by two lighttpd
// instances (each in a mount namespace of its own, with a client of its own)
// and once for the test, on free ports of 127.0.0.1. The constructor starts
// it (`ok()` tells, `output()` shows what the script said); the destructor
// stops and removes all of it however the test ends, glusterd included when
// the script started it and no other volume is left.
//
// `missing()` names what this machine lacks for it (root, /dev/fuse, the
// programs), for a test to skip with that reason. The objects take turns,
// across test processes too, by a lock file in the system's temporary
// directory, so that two such tests never share the machine's two cores.
//
// `shared_dir(name)` is a new directory on the volume, as both web servers
// (and the test) see it, ending in "/". `bricks_online()` lists each
// brick's process, 0 for one that is down; `kill_brick` ends one brick's
// process at once, `restart_bricks` starts those that are down again.
#pragma once
#include <string>
#include <vector>

#include "tests/support/process.h"
#include "tests/support/scratch_dir.h"

class ScaleOutShop {
 public:
  ScaleOutShop();
  ~ScaleOutShop();
  ScaleOutShop(const ScaleOutShop&) = delete;
  ScaleOutShop& operator=(const ScaleOutShop&) = delete;

  static std::string missing();

  bool ok() const { return started_; }
  const std::string& output() const { return output_; }
  int port(int server) const { return ports_[server]; }
  const std::string& volume() const { return volume_; }
  // The volume as the test's own mount shows it.
  std::string mount_point() const { return root_ + "/shop"; }
  std::string shared_dir(const std::string& name) const;

  // `gluster --mode=script` with these arguments.
  ProcessResult gluster(const std::string& arguments) const;
  std::vector<int> brick_pids() const;
  void kill_brick(int index) const;
  bool restart_bricks() const;

 private:
  int turn_ = -1;
  ScratchDir scratch_;
  std::string root_;
  std::string volume_;
  int ports_[3] = {};
  bool started_ = false;
  std::string output_;
};
