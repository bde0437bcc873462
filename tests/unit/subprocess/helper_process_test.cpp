// The helper process: it inherits exactly the descriptors it is handed (from
// descriptor 3 on) and none of the host's descriptors, reports how it ended, and stopping it
// never waits long and always reaps it.
#include "subprocess/helper_process.h"
#include "tests/emulation.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace lirex {
namespace {

// What the child wrote into its end of the socket pair.
std::string readAll(int fd) {
  std::string text;
  char buffer[256];
  ssize_t got;
  while ((got = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(got));
  return text;
}

TEST(HelperProcess, InheritsOnlyItsSocket) {
  // A descriptor the host opened without close-on-exec must stay the host's.
  constexpr int kHostDescriptor = 40;
  const int opened = open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  ASSERT_EQ(dup2(opened, kHostDescriptor), kHostDescriptor);
  close(opened);
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  HelperProcess process("the test helper");
  std::string error;
  // The shell names every descriptor from 3 to 64 that it holds, on 3 (its
  // standard output, moved there without the shell keeping a copy).
  const std::string listing =
      "exec >&3; n=3; while [ $n -le 64 ]; do [ -e /proc/$$/fd/$n ] && printf '%s ' $n; n=$((n+1)); done";
  ASSERT_TRUE(process.start("/bin/sh", {"-c", listing}, {sockets[1]}, error)) << error;
  close(sockets[1]);
  EXPECT_EQ(readAll(sockets[0]), "3 ");
  EXPECT_EQ(process.endedStatus(2000), "exit status 0");
  EXPECT_FALSE(process.running());
  close(sockets[0]);
  close(kHostDescriptor);
}

TEST(HelperProcess, HandsEachDescriptorToItsPlaceInOrder) {
  // Handed in the reverse of the order they were opened in: the child's 3
  // must be the first one handed, its 4 the second.
  int first[2];
  int second[2];
  ASSERT_EQ(pipe2(second, O_CLOEXEC), 0);
  ASSERT_EQ(pipe2(first, O_CLOEXEC), 0);
  HelperProcess process("the test helper");
  std::string error;
  ASSERT_TRUE(process.start("/bin/sh", {"-c", "printf one >&3; printf two >&4"}, {first[1], second[1]}, error))
      << error;
  close(first[1]);
  close(second[1]);
  EXPECT_EQ(process.endedStatus(2000), kHelperExitedCleanly);
  EXPECT_EQ(readAll(first[0]), "one");
  EXPECT_EQ(readAll(second[0]), "two");
  close(first[0]);
  close(second[0]);
}

TEST(HelperProcess, ReportsHowItEnded) {
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  HelperProcess process("the test helper");
  std::string error;
  ASSERT_TRUE(process.start("/bin/sh", {"-c", "exit 127"}, {sockets[1]}, error)) << error;
  EXPECT_EQ(process.endedStatus(2000), "exit status 127");
  close(sockets[0]);
  close(sockets[1]);
}

TEST(HelperProcess, RefusesAProgramThatCannotStart) {
  if (pendula::testing::runningUnderEmulator())
    GTEST_SKIP() << "qemu-user runs the spawn's vfork as a fork and loses the child's exec error, "
                    "so a missing program looks started under emulation";
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  HelperProcess process("the test helper");
  std::string error;
  EXPECT_FALSE(process.start("/nonexistent/pendula-web-view", {}, {sockets[1]}, error));
  EXPECT_EQ(error.rfind("the test helper could not be started (/nonexistent/pendula-web-view): ", 0), 0u) << error;
  close(sockets[0]);
  close(sockets[1]);
}

TEST(HelperProcess, StoppingAStuckHelperIsBoundedAndReapsIt) {
  int sockets[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets), 0);
  HelperProcess process("the test helper");
  std::string error;
  // Ignores the end of its socket and the polite signals. The sleep takes
  // the shell's place, so that nothing outlives the kill holding the test's
  // output open.
  ASSERT_TRUE(process.start("/bin/sh", {"-c", "trap '' TERM HUP INT; exec sleep 30"}, {sockets[1]}, error)) << error;
  const auto started = std::chrono::steady_clock::now();
  process.stop(100);
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_FALSE(process.running());
  close(sockets[0]);
  close(sockets[1]);
}

}  // namespace
}  // namespace lirex
