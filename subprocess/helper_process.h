// A child process of the plug-in (Linux): the web view helper or the
// hosted-bank helper. It is started with posix_spawn from an absolute path
// (no shell, no search of PATH) and inherits exactly the descriptors it is
// handed, as descriptors 3, 4 and on; everything else of the host's stays
// closed to it. Ending it never waits long on the caller's thread, and it is
// always reaped, so no zombie stays behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lirex {

// The descriptor the child finds the first descriptor handed to it on.
constexpr int kHelperFirstDescriptor = 3;

class HelperProcess {
 public:
  // name is what error texts call the program ("the web view helper").
  explicit HelperProcess(std::string name) : name(std::move(name)) {}
  // Starts program with arguments, handing it descriptors[i] as descriptor
  // 3 + i. On failure, error says why and the process is not running.
  bool start(const std::string& program, const std::vector<std::string>& arguments,
             const std::vector<int>& descriptors, std::string& error);
  // The exit status text once the child has ended ("exit status 127",
  // "signal 11", or kHelperReapedElsewhere), reaping it; empty while it
  // runs. Waits up to waitMs.
  std::string endedStatus(int waitMs);
  // Ends the child: waits up to graceMs for it to leave by itself, then
  // kills it; reaps it either way.
  void stop(int graceMs);
  bool running() const { return pid > 0; }
  ~HelperProcess() { stop(0); }

  HelperProcess(const HelperProcess&) = delete;
  HelperProcess& operator=(const HelperProcess&) = delete;

 private:
  std::string name;
  pid_t pid = -1;
};

// What endedStatus says of a child that ended with exit status 0, and of one
// that someone else reaped (a host that ignores SIGCHLD has that done).
constexpr const char* kHelperExitedCleanly = "exit status 0";
constexpr const char* kHelperReapedElsewhere = "ended";

}  // namespace lirex
