#include "tools/x11host/first_frame_probe.h"

#include <map>

namespace pendula::x11host {

namespace {

// Only every few pixels are counted: enough to tell a flat colour from a
// drawn page, cheap enough to look every few milliseconds.
constexpr size_t kSampleStep = 7;
// A page with text, controls and a figure has far more colours than this;
// a background, a notice or a flash far fewer.
constexpr size_t kDrawnColours = 24;

}  // namespace

FirstFrameProbe::FirstFrameProbe(EditorWindow& window, FILE* out)
    : window(window), out(out), attachedAt(Clock::now()) {}

long FirstFrameProbe::elapsedMs() const {
  return static_cast<long>(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - attachedAt).count());
}

bool FirstFrameProbe::look() {
  if (drawn) return false;
  int width = 0;
  int height = 0;
  const std::vector<unsigned long> pixels = window.pixels(width, height);
  if (pixels.empty()) return true;
  std::map<unsigned long, size_t> counts;
  for (size_t i = 0; i < pixels.size(); i += kSampleStep) ++counts[pixels[i]];
  unsigned long mostSeen = 0;
  size_t most = 0;
  for (const auto& [colour, count] : counts)
    if (count > most) {
      most = count;
      mostSeen = colour;
    }
  if (mostSeen != dominant) {
    dominant = mostSeen;
    std::fprintf(out, "first-frame: +%ld ms mostly rgb(%lu, %lu, %lu), %zu colours\n", elapsedMs(), mostSeen >> 16,
                 (mostSeen >> 8) & 0xff, mostSeen & 0xff, counts.size());
  }
  if (counts.size() >= kDrawnColours) {
    drawn = true;
    std::fprintf(out, "first-frame: page drawn +%ld ms after attached()\n", elapsedMs());
  }
  return !drawn;
}

}  // namespace pendula::x11host
