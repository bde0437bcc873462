/*
 * Drives the instrument block by block and passes its audio on. Note times become frame numbers,
 * and each block gets the events that fall inside it. position counts frames processed and
 * position - latency counts output frames, so the loop runs on by the latency and the frames
 * before it are dropped. Setup and activation must succeed before the first block. Without a fixed
 * length, the silence reported by the RenderOutput can end the tail early.
 */
#include "tools/render/offline_renderer.h"

#include "pluginterfaces/vst/ivstprocesscontext.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::render {

namespace {

// How long the output must stay silent after the music for the render to end.
constexpr double kSilenceWindowSeconds = 0.5;

struct FrameEvent {
  int64_t frame;
  NoteEvent note;
};

int64_t framesOf(double seconds, double rate) { return std::llround(seconds * rate); }

std::string secondsText(int64_t frames, double rate) {
  char text[32];
  std::snprintf(text, sizeof text, "%.3f s", static_cast<double>(frames) / rate);
  return text;
}

bool startProcessing(harness::HostedPlugin& plugin, const RenderSettings& settings, std::string& error) {
  char setup[96];
  std::snprintf(setup, sizeof setup, "%g Hz with blocks of up to %d frames", settings.sampleRate, settings.blockSize);
  if (plugin.processor()->canProcessSampleSize(kSample32) != kResultTrue) {
    error = "the instrument cannot process 32-bit float samples";
    return false;
  }
  // VST 3 allows setupProcessing only while the component is inactive, so activation comes after
  // it.
  if (plugin.setupProcessing(settings.sampleRate, settings.blockSize, kSample32, kOffline) != kResultOk) {
    error = std::string("the instrument refused setupProcessing at ") + setup;
    return false;
  }
  if (plugin.activate() != kResultOk) {
    error = std::string("the instrument refused to activate at ") + setup;
    return false;
  }
  return true;
}

}  // namespace

bool renderOffline(harness::HostedPlugin& plugin, int channels, const NoteSequence& notes,
                   const std::map<ParamID, ParamValue>& firstBlockChanges, const RenderSettings& settings,
                   RenderOutput& output, const RenderProgress& progress, RenderReport& report, std::string& error) {
  const double rate = settings.sampleRate;
  // The test is written as a negation so that a NaN end is refused along with infinity and values
  // above the limit.
  if (!(notes.endSeconds <= kMaxRenderSeconds)) {
    error = "the music lasts longer than the longest render (24 hours)";
    return false;
  }
  if (!startProcessing(plugin, settings, error)) return false;
  report.latency = plugin.processor()->getLatencySamples();
  const int64_t latency = report.latency;

  std::vector<FrameEvent> events;
  for (const NoteEvent& note : notes.events) events.push_back({framesOf(note.seconds, rate), note});
  const int64_t musicEnd = framesOf(notes.endSeconds, rate);
  const bool fixedLength = settings.lengthSeconds > 0.0;
  const int64_t outputEnd = fixedLength ? framesOf(settings.lengthSeconds, rate)
                                        : musicEnd + framesOf(settings.maxTailSeconds, rate);
  // This is 24000 frames at 48000 Hz. The minimum of 1 keeps a window rounded to 0 from ending the
  // tail at once.
  const int64_t silenceWindow = std::max<int64_t>(1, framesOf(kSilenceWindowSeconds, rate));

  hosting::ProcessBuffers buffers(channels, settings.blockSize);
  hosting::EventList blockEvents;
  hosting::ParameterChanges changes;
  for (const auto& [id, value] : firstBlockChanges) changes.add(id, 0, value);
  ProcessContext context{};
  context.sampleRate = rate;
  context.state = ProcessContext::kPlaying | ProcessContext::kContTimeValid;

  std::vector<float*> channelPointers(static_cast<size_t>(channels));
  // The pointers are fetched once, so the loop relies on the output buffers staying in place from
  // block to block.
  for (int c = 0; c < channels; ++c) channelPointers[static_cast<size_t>(c)] = buffers.output(c);

  size_t nextEvent = 0;
  int64_t position = 0;  // frames processed; the output lags by the latency
  while (position - latency < outputEnd) {
    // The last block is shortened to end exactly at outputEnd + latency.
    const auto frames = static_cast<int32_t>(std::min<int64_t>(settings.blockSize, outputEnd + latency - position));
    blockEvents.clear();
    for (; nextEvent < events.size() && events[nextEvent].frame < position + frames; ++nextEvent) {
      const FrameEvent& event = events[nextEvent];
      // This relies on the events being in time order: those before position went out with earlier
      // blocks, so the offset stays below frames and does not turn negative.
      const auto offset = static_cast<int32_t>(event.frame - position);
      if (event.note.kind == NoteEventKind::On)
        blockEvents.addNoteOn(offset, event.note.pitch, event.note.velocity, event.note.channel);
      else
        blockEvents.addNoteOff(offset, event.note.pitch, event.note.channel);
    }
    ProcessData& data = buffers.prepare(frames, position == 0 ? &changes : nullptr, &blockEvents);
    data.processMode = kOffline;
    context.projectTimeSamples = position;
    context.continousTimeSamples = position;
    data.processContext = &context;
    if (plugin.processor()->process(data) != kResultOk) {
      error = "the instrument's process call failed at " + secondsText(position, rate);
      return false;
    }

    // Frames [first, frames) of the block are output; those before the
    // music's end are kept even when silent (rests belong to the music).
    const auto first = static_cast<int32_t>(std::clamp<int64_t>(latency - position, 0, frames));
    // With the music ending at frame 1000, a latency of 100 and blocks of 512, the block at
    // position 1024 holds 1000 + 100 - 1024 = 76 music frames and 436 frames of tail. The lower
    // bound of first keeps the count passed to add from going negative.
    const auto musicFrames =
        static_cast<int32_t>(std::clamp<int64_t>(musicEnd + latency - position, first, frames));
    // The flag before error is true only for frames past the music's end in a render without a
    // fixed length.
    if (!output.add(channelPointers.data(), first, musicFrames - first, false, error) ||
        !output.add(channelPointers.data(), musicFrames, frames - musicFrames, !fixedLength, error))
      return false;
    position += frames;
    // The difference is negative while the latency is still being run through, hence the floor of
    // 0.
    if (progress) progress(static_cast<double>(std::max<int64_t>(0, position - latency)) / rate);
    if (!fixedLength && position - latency >= musicEnd && output.heldSilentFrames() >= silenceWindow) break;
  }
  // Leaving through the break means enough silence was held, so the flag is set only when the
  // limit was reached without it.
  report.tailCut = !fixedLength && position - latency >= outputEnd && output.heldSilentFrames() < silenceWindow;
  return output.finish(error);
}

}  // namespace pendula::render
