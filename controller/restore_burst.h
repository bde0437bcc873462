// RestoreBurst: tells the calls of a host restoring a project apart from the
// musician's choices. Hosts restore a project as a burst: Ardour sends the
// saved program change on a fresh instance and restores the states a few
// milliseconds later, and queues the preset's edits for the processor behind
// them; JUCE-based hosts (Carla) restore the states and deliver a stale
// program value from their parameter queue on their next timer turn, about
// 0.1 s later. A program change from the musician needs the reopened
// project in front of them and a host menu operated, which takes far longer
// than the burst's window. Times are milliseconds on the controller's
// clock. Main thread only.
#pragma once

#include <optional>

namespace lirex {

class RestoreBurst {
 public:
  // How long after one of the two the other still belongs to the burst.
  static constexpr double kWindowMs = 1000.0;

  // A state that changed the parameters was restored.
  void noteRestore(double nowMs) { restoreMs = nowMs; }
  // A program change from the host applied a factory preset.
  void noteHostProgram(double nowMs) { programMs = nowMs; }
  // A program change arriving now is the host's late delivery after a
  // restore, not the musician's.
  bool programFollowsRestore(double nowMs) const { return within(restoreMs, nowMs); }
  // A state restored now arrives behind the host's program change, whose
  // preset edits the host still holds for the processor.
  bool restoreFollowsProgram(double nowMs) const { return within(programMs, nowMs); }

 private:
  static bool within(const std::optional<double>& since, double nowMs) {
    return since && nowMs >= *since && nowMs - *since <= kWindowMs;
  }

  std::optional<double> restoreMs;
  std::optional<double> programMs;
};

}  // namespace lirex
