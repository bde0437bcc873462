// The WAV decoder of sound-pack assets: RIFF/WAVE bytes in, mono 32-bit
// float samples and a sample rate out.
//
// Every supported file (16- and 24-bit PCM, 32-bit float, mono or stereo,
// plain or extensible "fmt ") is folded to mono by averaging its channels and
// quantised to 16-bit resolution whatever its stored depth, so a pack plays
// the same from any of its encodings.
//
// [main-thread, may allocate] It never reads outside the given bytes: the
// chunk walk stops at the first header that does not fit and a data chunk
// that claims more than the file holds is cut at the file's end, so the
// decoded length is bounded by the input.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace lirex {

struct WavAudio {
  std::vector<float> samples;  // one per frame
  double sampleRate = 48000.0;
};

// On success fills `audio` and returns true; on failure returns false and
// sets `error` to one of the decoder's texts ("not a RIFF/WAVE file", "no data
// chunk", ...), which the loader wraps with the asset's id.
bool decodeWav(const uint8_t* bytes, size_t size, WavAudio& audio, std::string& error);

}  // namespace lirex
