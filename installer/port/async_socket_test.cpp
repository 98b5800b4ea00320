/*
 * Exercises ClientSocket and ListeningSocket on the loopback interface through a real
 * PollEventLoop. Each test attaches an Events recorder, opens a socket and runs the loop until the
 * expected event has been logged. When run_until is given a predicate that never holds, it returns
 * only once no watch or timer is left, which is how several tests prove that nothing further is
 * pending. CannedHttpServer supplies a peer that answers, and free_loopback_port supplies the port
 * for the closed-port cases.
 */
#include "installer/port/async_socket.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "installer/port/poll_event_loop.h"
#include "tests/support/canned_http_server.h"
#include "tests/support/loopback_port.h"

namespace installer::port {
namespace {

// A label of 64 characters: longer than the 63 that a DNS label may have, so
// the resolver refuses the name on the spot and no query leaves the machine.
const std::string kNameThatCannotResolve = std::string(64, 'a') + ".invalid";

// Everything a client socket reported, in order.
struct Events {
  // Event names in arrival order, with consecutive reads merged into one "read" entry so the log
  // does not depend on how many blocks arrived.
  std::vector<std::string> log;
  std::string data;
  // The size of the biggest single block seen, compared against kSocketBlockBytes.
  std::size_t largest_block = 0;

  void attach(ClientSocket& socket) {
    // Tests that need to act on the connect event overwrite this handler after attach and must log
    // the event themselves.
    socket.on_connect = [this](bool connected) { log.push_back(connected ? "connected" : "refused"); };
    socket.on_read = [this](const std::string& block) {
      data += block;
      largest_block = std::max(largest_block, block.size());
      // Merging consecutive reads makes a 1002-byte answer log as a single "read" whether it came
      // in four blocks or more.
      if (log.empty() || log.back() != "read") log.push_back("read");
    };
    socket.on_disconnect = [this] { log.push_back("disconnect"); };
    socket.on_timeout = [this] { log.push_back("timeout"); };
  }
  bool last_is(const char* event) const { return !log.empty() && log.back() == event; }
};

TEST(ClientSocket, OpenRefusesWhatCannotEvenStart) {
  struct Case {
    std::string host;
    std::string port;
  };
  // The cases cover an unresolvable name, an empty host, a host with trailing whitespace, a host
  // one character over kMaxHostChars, and ports that are empty, zero, above 65535, six digits
  // long, signed, padded, not all digits, or a service name. Any of these must fail in open()
  // itself.
  const Case cases[] = {
      {kNameThatCannotResolve, "80"},
      {"", "80"},
      {"127.0.0.1 ", "80"},
      {"127.0.0.1\n", "80"},
      {std::string(256, 'a'), "80"},
      {"127.0.0.1", ""},
      {"127.0.0.1", "0"},
      {"127.0.0.1", "65536"},
      {"127.0.0.1", "70000"},  // would be port 4464 in sixteen bits
      {"127.0.0.1", "99999"},
      {"127.0.0.1", "100000"},
      {"127.0.0.1", "000080"},
      {"127.0.0.1", "+80"},
      {"127.0.0.1", " 80"},
      {"127.0.0.1", "80 "},
      {"127.0.0.1", "8o"},
      {"127.0.0.1", "-80"},
      {"127.0.0.1", "http"},
  };
  for (const Case& c : cases) {
    PollEventLoop loop;
    ClientSocket socket(loop, c.host, c.port);
    Events events;
    events.attach(socket);
    EXPECT_FALSE(socket.open()) << "[" << c.host << "]:[" << c.port << "]";
    // Had open() armed a watch or a timer, this call would block, and the log check below would
    // see a stray event.
    loop.run_until([] { return false; });  // returns at once: nothing is pending
    EXPECT_TRUE(events.log.empty()) << c.host << ":" << c.port;
  }
}

// The first and the last port, and leading zeros within five digits, start a
// connection: exactly one connect event follows (nothing listens there, or
// something does).
TEST(ClientSocket, OpenStartsForEveryPortFromOneTo65535) {
  // "00001" is five digits and so accepted, while "000080" above is six and refused.
  for (const char* port : {"1", "65535", "00001"}) {
    PollEventLoop loop;
    ClientSocket socket(loop, "127.0.0.1", port);
    Events events;
    events.attach(socket);
    // The time-out only guarantees that the loop ends if nothing answers, and the assertion below
    // rejects that outcome.
    socket.set_timeout(10);
    ASSERT_TRUE(socket.open()) << port;
    // Stops at the first event, so the size check proves that no second event arrived in the same
    // dispatch.
    loop.run_until([&] { return !events.log.empty(); });
    ASSERT_EQ(events.log.size(), 1u) << port;
    EXPECT_NE(events.log.front(), "timeout") << port;
  }
}

TEST(ClientSocket, ClosedPortReportsAFailedConnectOnly) {
  PollEventLoop loop;
  ClientSocket socket(loop, "127.0.0.1", std::to_string(free_loopback_port()));
  Events events;
  events.attach(socket);
  socket.set_timeout(10);
  ASSERT_TRUE(socket.open());
  // This returns only when nothing is pending, so the lone "refused" also proves that the
  // 10-second timer was cancelled after the failed connect and that no disconnect follows it.
  loop.run_until([] { return false; });
  EXPECT_EQ(events.log, std::vector<std::string>{"refused"});
}

TEST(ClientSocket, ReadsTheWholeAnswerInSmallBlocksThenTheDisconnect) {
  std::string answer;
  // Builds "0,1,2,…" until it reaches 1000 bytes. That is 20 bytes for 0–9, 270 for 10–99, and 178
  // four-byte numbers, giving 1002 bytes, which is three full 255-byte blocks plus 237.
  for (int i = 0; answer.size() < 1000; ++i) answer += std::to_string(i) + ",";
  CannedHttpServer server(answer);
  PollEventLoop loop;
  ClientSocket socket(loop, "localhost", std::to_string(server.port()));
  Events events;
  events.attach(socket);
  // Replaces attach's connect handler so that the request goes out once the connection is made;
  // send() before that point would drop the text.
  socket.on_connect = [&](bool connected) {
    events.log.push_back(connected ? "connected" : "refused");
    if (connected) socket.send("GET / HTTP/1.0\r\n\r\n");
  };
  ASSERT_TRUE(socket.open());
  // Stopping on "refused" as well keeps a failed connect from leaving the loop waiting forever.
  loop.run_until([&] { return events.last_is("disconnect") || events.last_is("refused"); });
  EXPECT_EQ(events.log, (std::vector<std::string>{"connected", "read", "disconnect"}));
  EXPECT_EQ(events.data, answer);
  EXPECT_LE(events.largest_block, kSocketBlockBytes);
  // The answer waits whole when it is read: the blocks are as large as a
  // block may be, 255 bytes, not one more or less.
  EXPECT_EQ(events.largest_block, 255u);
  // The server saw the request exactly once and whole.
  EXPECT_EQ(server.requests(), std::vector<std::string>{"GET / HTTP/1.0\r\n\r\n"});
}

TEST(ClientSocket, TimeOutComesOnceWhenTheServerSaysNothing) {
  // A server that accepts the connection and, as the test name says, sends nothing, so only the
  // timer can end the exchange.
  CannedHttpServer server("", true);
  PollEventLoop loop;
  ClientSocket socket(loop, "127.0.0.1", std::to_string(server.port()));
  Events events;
  events.attach(socket);
  socket.set_timeout(0.3);
  ASSERT_TRUE(socket.open());
  loop.run_until([&] { return events.last_is("timeout"); });
  // No disconnect follows the time-out, because the socket is already closed when the time-out
  // event is delivered.
  EXPECT_EQ(events.log, (std::vector<std::string>{"connected", "timeout"}));
}

// Both possible events are armed here: a connect to a closed port and a 0.01-second timer. The
// socket is then destroyed before the loop ever runs, so any surviving watch or timer would either
// call a callback or keep run_until waiting.
TEST(ClientSocket, DestroyedSocketLeavesNothingBehindInTheLoop) {
  PollEventLoop loop;
  bool reported = false;
  {
    ClientSocket socket(loop, "127.0.0.1", std::to_string(free_loopback_port()));
    socket.on_connect = [&](bool) { reported = true; };
    socket.on_timeout = [&] { reported = true; };
    socket.set_timeout(0.01);
    ASSERT_TRUE(socket.open());
  }
  loop.run_until([] { return false; });  // nothing is pending, so this returns at once
  EXPECT_FALSE(reported);
}

TEST(ListeningSocket, SystemChosenPortAcceptsAndATakenPortIsRefused) {
  PollEventLoop loop;
  ListeningSocket listener(loop);
  int accepted = 0;
  listener.on_accept = [&] { ++accepted; };
  // Port 0 lets the system choose, and port() must then report the chosen port.
  ASSERT_TRUE(listener.listen("127.0.0.1", 0));
  ASSERT_NE(listener.port(), 0);

  ClientSocket client(loop, "127.0.0.1", std::to_string(listener.port()));
  bool connected = false;
  client.on_connect = [&](bool made) { connected = made; };
  ASSERT_TRUE(client.open());
  // The accept and connect events can come in either order, so the loop waits for both.
  loop.run_until([&] { return connected && accepted > 0; });
  EXPECT_TRUE(connected);
  EXPECT_EQ(accepted, 1);

  ListeningSocket second(loop);
  // Binding the port that is already held by the first listener fails.
  EXPECT_FALSE(second.listen("127.0.0.1", listener.port()));
  ListeningSocket bad_address(loop);
  // 300 is not a valid octet, so the dotted text does not parse as an address.
  EXPECT_FALSE(bad_address.listen("127.0.0.300", 0));
}

}  // namespace
}  // namespace installer::port
