// The WAV decoder on arbitrary bytes: it must never read outside them, and
// whatever it accepts is bounded by them and quantised to 16-bit steps.
#include "banks/wav_decoder.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An exactly sized copy, so a read past the end is caught.
  const std::vector<uint8_t> bytes(data, data + size);
  lirex::WavAudio audio;
  std::string error;
  if (!lirex::decodeWav(bytes.data(), bytes.size(), audio, error)) {
    if (error.empty() || !audio.samples.empty()) std::abort();
    return 0;
  }
  // At least two bytes per frame (16-bit mono) after a 44-byte minimum.
  if (audio.samples.empty() || audio.samples.size() > size / 2) std::abort();
  if (!(audio.sampleRate > 0)) std::abort();
  for (const float sample : audio.samples) {
    const float steps = sample * 32768.0f;
    if (!(steps >= -32768.0f && steps <= 32767.0f) || steps != std::floor(steps)) std::abort();
  }
  return 0;
}
