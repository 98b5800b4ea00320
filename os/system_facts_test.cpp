#include "os/system_facts.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Where sockets are forbidden the probe fails; the self-test's program test
// shows that with socket() denied.
TEST(SocketProbe, AStreamSocketCanBeMadeHereAndTheLibraryThatMakesItIsNamed) {
  const os::SocketProbe probe = os::probe_sockets();
  EXPECT_TRUE(probe.passed) << probe.error;
  EXPECT_TRUE(probe.error.empty());
  EXPECT_TRUE(probe.library.find("libc") != std::string::npos) << probe.library;
}

TEST(SystemFacts, TheQueryNamesTheSystem) {
  const os::SystemFacts facts = os::query_system();
  ASSERT_TRUE(facts.ok) << facts.error;
  EXPECT_EQ(facts.name, "Linux");
  EXPECT_FALSE(facts.release.empty());
  EXPECT_FALSE(facts.machine.empty());
}

}  // namespace
