// A child process of the plug-in (Linux): the web view helper. It is started
// with posix_spawn and inherits exactly one descriptor of ours, its end of
// a socket pair, as descriptor 3; everything else of the host's stays
// closed to it. Ending it never waits long on the host's main thread, and it
// is always reaped, so no zombie stays behind.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace lirex {

// The descriptor the child finds its socket on.
constexpr int kHelperSocketDescriptor = 3;

class HelperProcess {
 public:
  // Starts program with arguments, handing it childSocket as descriptor 3.
  // On failure, error says why and the process is not running.
  bool start(const std::string& program, const std::vector<std::string>& arguments, int childSocket,
             std::string& error);
  // The exit status text once the child has ended ("exit status 127",
  // "signal 11"), reaping it; empty while it runs. Waits up to waitMs.
  std::string endedStatus(int waitMs);
  // Ends the child: waits up to graceMs for it to leave by itself (it does
  // when its socket closes), then kills it; reaps it either way.
  void stop(int graceMs);
  bool running() const { return pid > 0; }
  ~HelperProcess() { stop(0); }

 private:
  pid_t pid = -1;
};

}  // namespace lirex
