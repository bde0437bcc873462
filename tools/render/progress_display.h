// ProgressDisplay: one self-updating line on the standard error stream while
// a long render runs, when that stream is a terminal. Short renders finish
// before it first appears, and pipes and log files never see it.
#pragma once

#include <chrono>
#include <cstdio>

namespace pendula::render {

class ProgressDisplay {
 public:
  // plannedSeconds: the fixed length, or where the music ends (the tail
  // after it has no known length).
  ProgressDisplay(std::FILE* stream, double plannedSeconds, bool enabled);
  ~ProgressDisplay();  // clears the line

  void update(double renderedSeconds);

 private:
  using Clock = std::chrono::steady_clock;

  std::FILE* stream;
  double plannedSeconds;
  bool enabled;
  bool shown = false;
  Clock::time_point start = Clock::now();
  Clock::time_point lastDrawn = start;
};

}  // namespace pendula::render
