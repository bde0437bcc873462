#include "tests/integration/editor/xvfb_display.h"

#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pendula::testing {

namespace {
constexpr int kStartTimeoutMs = 10000;
}

XvfbDisplay::XvfbDisplay() {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) return;
  const std::string fd = std::to_string(pipeFds[1]);
  // -noreset: by default the server resets when its last client leaves, and
  // a host that connects while it resets (the next editor of the same test,
  // right after the last one closed) is refused.
  const char* argv[] = {"Xvfb",      "-displayfd", fd.c_str(), "-screen", "0", "1600x1200x24",
                        "-nolisten", "tcp",        "-noreset", nullptr};
  const pid_t parent = getpid();
  const pid_t child = fork();
  if (child == 0) {
    // The server ends with the test, even one that crashes or is killed.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != parent) _exit(1);
    close(pipeFds[0]);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    execvp("Xvfb", const_cast<char**>(argv));
    _exit(127);
  }
  close(pipeFds[1]);
  if (child < 0) {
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
