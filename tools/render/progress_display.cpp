/*
 * Draws a throttled status line in place on a terminal. The clock starts at construction, update
 * may be called as often as the render likes, and the destructor erases the line only if one was
 * drawn.
 */
#include "tools/render/progress_display.h"

#include <unistd.h>

namespace pendula::render {

namespace {
constexpr std::chrono::milliseconds kFirstShownAfter{1000};
constexpr std::chrono::milliseconds kRedrawInterval{200};
constexpr double kPercent = 100.0;
// Returns to the first column and erases to the end of the line, so a shorter text leaves no
// remains of a longer one.
constexpr const char* kClearLine = "\r\033[K";
}  // namespace

ProgressDisplay::ProgressDisplay(std::FILE* stream, double plannedSeconds, bool enabled)
    : stream(stream), plannedSeconds(plannedSeconds), enabled(enabled && ::isatty(::fileno(stream))) {}

ProgressDisplay::~ProgressDisplay() {
  if (shown) std::fputs(kClearLine, stream);
}

void ProgressDisplay::update(double renderedSeconds) {
  if (!enabled) return;
  const Clock::time_point now = Clock::now();
  // Waiting before the first draw also keeps elapsed well above zero for the division below.
  if (now - start < kFirstShownAfter || (shown && now - lastDrawn < kRedrawInterval)) return;
  lastDrawn = now;
  shown = true;
  const double elapsed = std::chrono::duration<double>(now - start).count();
  const double speed = renderedSeconds / elapsed;
  // 30 s rendered of 60 s after 2 s of work shows 50 % and 15x. A planned length of 0 takes the
  // other branch, so it never divides.
  if (renderedSeconds < plannedSeconds)
    std::fprintf(stream, "%srendering: %.1f s of %.1f s (%.0f %%), %.0fx realtime", kClearLine, renderedSeconds,
                 plannedSeconds, kPercent * renderedSeconds / plannedSeconds, speed);
  else
    std::fprintf(stream, "%srendering the tail: %.1f s, %.0fx realtime", kClearLine, renderedSeconds, speed);
  // The line has no newline, so it is flushed explicitly to appear at once.
  std::fflush(stream);
}

}  // namespace pendula::render
