// The chaos host's source of choices: a small generator of its own
// (SplitMix64), so that a seed replays the same steps with any standard
// library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace pendula::chaos {

class ChaosRandom {
 public:
  explicit ChaosRandom(uint64_t seed) : state(seed) {}

  uint64_t next() {
    uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  // 0 .. count - 1 (count > 0).
  uint64_t below(uint64_t count) { return next() % count; }
  // lowest .. highest, both included.
  int64_t between(int64_t lowest, int64_t highest) {
    return lowest + static_cast<int64_t>(below(static_cast<uint64_t>(highest - lowest) + 1));
  }
  // [0, 1)
  double unit() { return static_cast<double>(next() >> 11) * 0x1.0p-53; }
  double uniform(double lowest, double highest) { return lowest + (highest - lowest) * unit(); }
  bool chance(double probability) { return unit() < probability; }
  // A block length from 1 to most, short ones as likely as long ones on a
  // logarithmic scale, as hosts' buffer sizes are.
  int32_t length(int32_t most) {
    int32_t span = 1;
    while (span < most && chance(0.75)) span *= 2;
    return static_cast<int32_t>(between(1, span < most ? span : most));
  }
  template <typename T>
  T pick(std::initializer_list<T> choices) {
    return *(choices.begin() + below(choices.size()));
  }
  std::string bytes(size_t count) {
    std::string out(count, '\0');
    for (char& c : out) c = static_cast<char>(next());
    return out;
  }

 private:
  uint64_t state;
};

}  // namespace pendula::chaos
