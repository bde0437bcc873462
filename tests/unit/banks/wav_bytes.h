// WAV files built byte by byte for the decoder and loader tests: any chunk
// order, odd sizes, unknown chunks and declared sizes that lie.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace lirex::testing {

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& out, uint32_t value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void put32(Bytes& out, uint32_t value) {
  put16(out, value & 0xFFFF);
  put16(out, value >> 16);
}

struct Chunk {
  std::string id;  // four characters
  Bytes data;
  bool sizeDeclared = false;  // when true, declaredSize replaces data.size()
  uint32_t declaredSize = 0;
};

// "RIFF", size, "WAVE", then the chunks, each padded to an even length.
inline Bytes riffWave(const std::vector<Chunk>& chunks) {
  Bytes out{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
  for (const Chunk& chunk : chunks) {
    out.insert(out.end(), chunk.id.begin(), chunk.id.end());
    put32(out, chunk.sizeDeclared ? chunk.declaredSize : static_cast<uint32_t>(chunk.data.size()));
    out.insert(out.end(), chunk.data.begin(), chunk.data.end());
    if (chunk.data.size() % 2 == 1) out.push_back(0);
  }
  const uint32_t riffSize = static_cast<uint32_t>(out.size() - 8);
  std::memcpy(out.data() + 4, &riffSize, 4);  // little-endian hosts only, as the tests run
  return out;
}

// A "fmt " chunk; a non-zero subFormat makes it the 40-byte extensible form
// (tag 0xFFFE) whose sub-format GUID starts with that tag.
inline Chunk fmtChunk(uint16_t tag, uint16_t channels, uint32_t rate, uint16_t bits, uint16_t subFormat = 0) {
  Bytes data;
  put16(data, subFormat ? 0xFFFE : tag);
  put16(data, channels);
  put32(data, rate);
  put32(data, rate * channels * (bits / 8u));
  put16(data, static_cast<uint16_t>(channels * (bits / 8u)));
  put16(data, bits);
  if (subFormat) {
    put16(data, 22);                     // extension size
    put16(data, bits);                   // valid bits
    put32(data, channels == 2 ? 3 : 4);  // channel mask
    put16(data, subFormat);
    const uint8_t guidRest[14] = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};
    data.insert(data.end(), guidRest, guidRest + 14);
  }
  return {"fmt ", data};
}

inline Chunk dataChunk(Bytes data) { return {"data", std::move(data)}; }

inline Bytes pcm16(const std::vector<int>& values) {
  Bytes out;
  for (const int value : values) put16(out, static_cast<uint16_t>(value));
  return out;
}

inline Bytes pcm24(const std::vector<int>& values) {
  Bytes out;
  for (const int value : values) {
    const uint32_t bits = static_cast<uint32_t>(value);
    out.push_back(static_cast<uint8_t>(bits));
    out.push_back(static_cast<uint8_t>(bits >> 8));
    out.push_back(static_cast<uint8_t>(bits >> 16));
  }
  return out;
}

inline Bytes float32(const std::vector<float>& values) {
  Bytes out;
  for (const float value : values) {
    uint32_t bits;
    std::memcpy(&bits, &value, 4);
    put32(out, bits);
  }
  return out;
}

// A plain 16-bit mono file of `frames` frames holding 0, 1, 2, ...
inline Bytes mono16Wav(size_t frames, uint32_t rate = 48000) {
  std::vector<int> values(frames);
  for (size_t i = 0; i < frames; ++i) values[i] = static_cast<int>(i % 32768);
  return riffWave({fmtChunk(1, 1, rate, 16), dataChunk(pcm16(values))});
}

}  // namespace lirex::testing
