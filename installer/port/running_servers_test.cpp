/*
 * Checks process_listening_on with real sockets held by the test process and by child processes,
 * and wildcard listeners inside a sandbox that has only loopback. It also checks process_alive
 * across a killed child. Child reports through a pipe whether its setup succeeded, then pauses
 * until it is killed, so its sockets stay open while the test looks.
 */
#include "installer/port/running_servers.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>

#include "installer/port/directories.h"
#include "tests/support/debian_sandbox.h"
#include "tests/support/loopback_port.h"
#include "tests/support/process.h"

namespace installer::port {
namespace {

// A TCP socket listening on the address and port (-1 when it cannot).
int listen_on(int family, const char* address, int port) {
  int fd = socket(family, SOCK_STREAM, 0);
  int yes = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  sockaddr_storage storage{};
  socklen_t length = 0;
  if (family == AF_INET) {
    auto* in = reinterpret_cast<sockaddr_in*>(&storage);
    in->sin_family = AF_INET;
    in->sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, address, &in->sin_addr);
    length = sizeof *in;
  } else {
    auto* in6 = reinterpret_cast<sockaddr_in6*>(&storage);
    in6->sin6_family = AF_INET6;
    in6->sin6_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET6, address, &in6->sin6_addr);
    length = sizeof *in6;
  }
  if (bind(fd, reinterpret_cast<sockaddr*>(&storage), length) != 0 || listen(fd, 4) != 0) {
    close(fd);
    return -1;
  }
  return fd;
}

// A child process that runs `setup` and then waits until it is stopped.
class Child {
 public:
  explicit Child(const std::function<bool()>& setup) {
    int ready[2];
    if (pipe(ready) != 0) return;
    process_ = std::make_unique<ChildProcess>([&] {
      // The child keeps only the write end of the readiness pipe.
      close(ready[0]);
      char ok = setup() ? 'y' : 'n';
      if (write(ready[1], &ok, 1) != 1) return 1;
      // pause keeps the child and its sockets alive until a signal ends it.
      pause();
      return 0;
    });
    // With the parent's write end closed, a child that ends before writing makes read return 0, so
    // ready() turns false instead of blocking forever.
    close(ready[1]);
    char ok = 'n';
    ready_ = read(ready[0], &ok, 1) == 1 && ok == 'y';
    close(ready[0]);
  }
  bool ready() const { return ready_; }
  pid_t pid() const { return process_ ? process_->pid() : -1; }

 private:
  std::unique_ptr<ChildProcess> process_;
  bool ready_ = false;
};

long found_pid(const std::string& host, int port) {
  std::optional<RunningProcess> process = process_listening_on(host, port);
  return process ? process->pid : 0;
}

TEST(RunningServers, TheServerIsTheProcessListeningAtTheHostsAddressNotItsWorkers) {
  int port = free_loopback_port();
  int own = listen_on(AF_INET, "127.0.0.1", port);
  ASSERT_GE(own, 0);
  Child other([&] {
    close(own);
    return listen_on(AF_INET, "127.0.0.2", port) >= 0;
  });
  ASSERT_TRUE(other.ready());
  Child worker([] { return true; });  // holds the test's socket, as a server's worker does
  ASSERT_TRUE(worker.ready());

  struct Case {
    std::string host;
    long pid;  // 0: none
  } cases[] = {
      {"127.0.0.1", getpid()},
      {"localhost", getpid()},
      {"127.0.0.2", other.pid()},
      {"127.0.0.3", 0},  // nothing listens there
      {"", 0},           // two servers on the port: which one is meant cannot be told
  };
  // For the empty host, the test process and other are both servers, since neither shares a socket
  // with its own parent.
  for (const Case& c : cases) EXPECT_EQ(found_pid(c.host, port), c.pid) << c.host;
  // Nothing listens on a second free port, so nothing is found.
  EXPECT_EQ(found_pid("127.0.0.1", free_loopback_port()), 0);
  std::optional<RunningProcess> process = process_listening_on("127.0.0.1", port);
  ASSERT_TRUE(process);
  // This test program itself listens there.
  EXPECT_EQ(process->arguments.empty() ? "" : program_name(*process),
            std::filesystem::path(program_path()).filename().string());
  close(own);
}

TEST(RunningServers, AListenerOnTheWildcardAddressCountsForEveryHost) {
  DebianSandbox sandbox;  // a network namespace of loopback alone: nothing else listens
  if (!sandbox.ok()) GTEST_SKIP() << sandbox.failure();
  int any6 = listen_on(AF_INET6, "::", 8080);
  int any4 = listen_on(AF_INET, "0.0.0.0", 8081);
  ASSERT_GE(any6, 0);
  ASSERT_GE(any4, 0);
  for (const char* host : {"127.0.0.1", "127.0.0.9", "::1", ""}) {
    EXPECT_EQ(found_pid(host, 8080), getpid()) << host;
    EXPECT_EQ(found_pid(host, 8081), getpid()) << host;
  }
  close(any6);
  close(any4);
}

TEST(RunningServers, AliveUntilEndedAndNotAsAZombie) {
  Child child([] { return true; });
  ASSERT_TRUE(child.ready());
  EXPECT_TRUE(process_alive(child.pid()));
  kill(child.pid(), SIGKILL);
  // After SIGKILL the child stays a zombie until reaped. Polling up to 100 times at 10 ms allows
  // about a second for it to die.
  for (int i = 0; i < 100 && process_alive(child.pid()); ++i) usleep(10000);
  EXPECT_FALSE(process_alive(child.pid()));  // a zombie until reaped, and no longer alive
  EXPECT_FALSE(process_alive(0x7ffffff0));
}

}  // namespace
}  // namespace installer::port
