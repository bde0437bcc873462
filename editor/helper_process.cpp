#include "editor/helper_process.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char** environ;

namespace lirex {

namespace {

constexpr int kPollStepMs = 5;
// The first descriptor the child closes: everything after its socket.
constexpr int kFirstClosedDescriptor = kHelperSocketDescriptor + 1;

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

bool HelperProcess::start(const std::string& program, const std::vector<std::string>& arguments, int childSocket,
                          std::string& error) {
  stop(0);
  // dup2 onto the same number would keep close-on-exec set; keep the
  // source elsewhere so that the child's copy is always a fresh one.
  const int source = fcntl(childSocket, F_DUPFD_CLOEXEC, kFirstClosedDescriptor + 16);
  if (source < 0) {
    error = std::string("no descriptor for the web view helper: ") + std::strerror(errno);
    return false;
  }
  std::vector<std::string> argvStrings;
  argvStrings.push_back(program);
  argvStrings.insert(argvStrings.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& argument : argvStrings) argv.push_back(argument.data());
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, source, kHelperSocketDescriptor);
  // Descriptors the host opened without close-on-exec stay with the host.
  posix_spawn_file_actions_addclosefrom_np(&actions, kFirstClosedDescriptor);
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
  const int result = posix_spawn(&child, program.c_str(), &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  close(source);
  if (result != 0) {
    error = "the web view helper could not be started (" + program + "): " + std::strerror(result);
    return false;
  }
  pid = child;
  return true;
}

std::string HelperProcess::endedStatus(int waitMs) {
  if (pid <= 0) return "ended";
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
      return "ended";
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
