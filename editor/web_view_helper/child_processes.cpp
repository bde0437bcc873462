#include "editor/web_view_helper/child_processes.h"

#include <glib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <dirent.h>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace lirex {

namespace {

constexpr int kPollStepMs = 5;

// Reaps what has ended; false once no child is left.
bool childrenLeft() {
  for (;;) {
    const pid_t ended = waitpid(-1, nullptr, WNOHANG);
    if (ended > 0) continue;
    if (ended < 0 && errno == EINTR) continue;
    // ECHILD: none left (the main loop's child watches may have reaped
    // some themselves).
    return ended == 0;
  }
}

// Every child of this process, whichever thread started it.
void killChildren() {
  DIR* tasks = opendir("/proc/self/task");
  if (!tasks) return;
  while (const dirent* task = readdir(tasks)) {
    if (task->d_name[0] == '.') continue;
    std::ifstream children(std::string("/proc/self/task/") + task->d_name + "/children");
    pid_t child = 0;
    while (children >> child) kill(child, SIGKILL);
  }
  closedir(tasks);
}

}  // namespace

void endChildProcesses(int graceMs) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(graceMs);
  while (childrenLeft()) {
    if (std::chrono::steady_clock::now() >= until) {
      killChildren();
      while (waitpid(-1, nullptr, 0) > 0 || errno == EINTR) {
      }
      return;
    }
    while (g_main_context_iteration(nullptr, FALSE)) {
    }
    g_usleep(kPollStepMs * 1000);
  }
}

}  // namespace lirex
