#include "tests/integration/editor/xvfb_display.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace pendula::testing {

namespace {
constexpr int kStartTimeoutMs = 10000;
}

XvfbDisplay::XvfbDisplay() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  const std::string fd = std::to_string(pipeFds[1]);
  const char* argv[] = {"Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp", nullptr};
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", 0, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", 0, 0);
  pid_t child = -1;
  const int spawned = posix_spawnp(&child, "Xvfb", &actions, nullptr, const_cast<char**>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(pipeFds[1]);
  if (spawned != 0) {
    close(pipeFds[0]);
    return;
  }
  pid = child;
  std::string number;
  pollfd wait{pipeFds[0], POLLIN, 0};
  while (poll(&wait, 1, kStartTimeoutMs) > 0) {
    char c;
    if (read(pipeFds[0], &c, 1) != 1 || c == '\n') break;
    number.push_back(c);
  }
  close(pipeFds[0]);
  if (number.empty()) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    pid = -1;
    return;
  }
  display = ":" + number;
  setenv("DISPLAY", display.c_str(), 1);
}

XvfbDisplay::~XvfbDisplay() {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  waitpid(pid, nullptr, 0);
}

}  // namespace pendula::testing
