#include "subprocess/helper_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

extern char** environ;

namespace lirex {

namespace {

constexpr int kPollStepMs = 5;
// Where the parent keeps its copies of the descriptors while it hands them
// on: above every number the child receives them as.
constexpr int kParkedDescriptorFloor = 64;

void sleepMs(int ms) {
  timespec pause{0, static_cast<long>(ms) * 1000000L};
  nanosleep(&pause, nullptr);
}

std::string statusText(int status) {
  if (WIFEXITED(status)) return "exit status " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "status " + std::to_string(status);
}

}  // namespace

bool HelperProcess::start(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<int>& descriptors, std::string& error) {
  stop(0);
  // dup2 onto the same number would keep close-on-exec set, and one handed
  // descriptor may sit on the number another goes to: each is copied
  // elsewhere first, so that the child's copies are always fresh ones.
  const int firstClosed = kHelperFirstDescriptor + static_cast<int>(descriptors.size());
  std::vector<int> parked;
  const auto closeParked = [&parked] {
    for (int fd : parked) close(fd);
  };
  for (int descriptor : descriptors) {
    const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, std::max(kParkedDescriptorFloor, firstClosed));
    if (copy < 0) {
      error = "no descriptor for " + name + ": " + std::strerror(errno);
      closeParked();
      return false;
    }
    parked.push_back(copy);
  }
  std::vector<std::string> argvStrings;
  argvStrings.push_back(program);
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argvStrings) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  for (size_t i = 0; i < parked.size(); ++i)
    posix_spawn_file_actions_adddup2(&actions, parked[i], kHelperFirstDescriptor + static_cast<int>(i));
  // Descriptors the host opened without close-on-exec stay with the host.
  posix_spawn_file_actions_addclosefrom_np(&actions, firstClosed);
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  // The host's signal mask and ignored signals are not the helper's.
  sigset_t none;
  sigemptyset(&none);
  sigset_t defaults;
  sigfillset(&defaults);
  sigdelset(&defaults, SIGKILL);
  sigdelset(&defaults, SIGSTOP);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  pid_t child = -1;
  // posix_spawn, not posix_spawnp: the program is run from exactly its path.
  const int result = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  closeParked();
  if (result != 0) {
    error = name + " could not be started (" + program + "): " + std::strerror(result);
    return false;
  }
  pid = child;
  return true;
}

std::string HelperProcess::endedStatus(int waitMs) {
  if (pid <= 0) return kHelperReapedElsewhere;
  for (int waited = 0;; waited += kPollStepMs) {
    int status = 0;
    const pid_t done = waitpid(pid, &status, WNOHANG);
    if (done == pid) {
      pid = -1;
      return statusText(status);
    }
    // Someone else reaped it (a host that ignores SIGCHLD does so itself).
    if (done < 0 && errno != EINTR) {
      pid = -1;
      return kHelperReapedElsewhere;
    }
    if (waited >= waitMs) return {};
    sleepMs(kPollStepMs);
  }
}

void HelperProcess::stop(int graceMs) {
  if (pid <= 0) return;
  if (!endedStatus(graceMs).empty()) return;
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  pid = -1;
}

}  // namespace lirex
