// What the wizard asks of the machine it runs on.
//
// `platform_id` is the version query's platform identifier: kMultiUserPlatform
// (2, the multi-user class) on POSIX. `start_sockets` is the socket library's
// start: true when an IPv4 stream socket can be created (and is closed again).
// `host_name` is this machine's name, nothing when it cannot be had (or does
// not fit 256 bytes). `ipv4_addresses` is the forward lookup of a name (IPv4
// only, in the resolver's order, empty when it fails); `name_of_address` the
// reverse lookup of one dotted address, nothing when it fails.
// The methods are virtual so that a run can be given another machine's
// answers (the tests use that to see the other platform's branch).
// `computer_names` are the names the machine answers to under its host
// name: the reverse name of each of its IPv4 addresses, in the resolver's
// order, duplicates included.
#pragma once
#include <optional>
#include <string>
#include <vector>

namespace installer::port {

constexpr int kMultiUserPlatform = 2;

class Machine {
 public:
  virtual ~Machine() = default;
  virtual int platform_id() const;
  virtual bool start_sockets() const;
  virtual std::optional<std::string> host_name() const;
  virtual std::vector<std::string> ipv4_addresses(const std::string& name) const;
  virtual std::optional<std::string> name_of_address(const std::string& address) const;

  std::vector<std::string> computer_names(const std::string& host) const;
};

}  // namespace installer::port
