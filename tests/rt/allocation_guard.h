// Counts heap allocations made on a thread while it is marked as the audio
// thread. Linking this library into a test binary replaces the global
// operator new and delete; code under test runs inside an AudioThreadScope
// and the test checks that allocationsInAudioScope() did not move.
//
// Counting (rather than aborting) lets a test report how many allocations a
// path made and still clean up; expectNoAllocation in tests gives the
// readable failure.
#pragma once

#include <cstdint>

namespace pendula::rt {

// Marks the calling thread as the audio thread for the scope's lifetime.
class AudioThreadScope {
 public:
  AudioThreadScope();
  ~AudioThreadScope();
  AudioThreadScope(const AudioThreadScope&) = delete;
  AudioThreadScope& operator=(const AudioThreadScope&) = delete;

 private:
  bool previous;
};

// Allocations (operator new, any form) made inside any AudioThreadScope so
// far, on any thread.
uint64_t allocationsInAudioScope();

}  // namespace pendula::rt
