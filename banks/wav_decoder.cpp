#include "banks/wav_decoder.h"

#include <cmath>
#include <cstring>

namespace lirex {

namespace {

constexpr size_t kMinimumFileBytes = 44;  // RIFF header, "fmt " and "data" headers
constexpr size_t kFirstChunkOffset = 12;  // after "RIFF", the size and "WAVE"
constexpr size_t kChunkHeaderBytes = 8;
constexpr uint32_t kMinimumFmtBytes = 16;
constexpr uint32_t kExtensibleFmtBytes = 40;
constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
constexpr uint16_t kFormatExtensible = 0xFFFE;
constexpr size_t kSubFormatOffset = 24;  // the sub-format GUID's first two bytes
constexpr double kDefaultSampleRate = 48000.0;

// Full scale of each stored depth and of the 16-bit resolution every sample
// is quantised to.
constexpr double kPcm16Scale = 32768.0;
constexpr double kPcm24Scale = 8388608.0;
constexpr double kQuantScale = 32767.0;
constexpr float kQuantDivisor = 32768.0f;
constexpr double kQuantMin = -32768.0;
constexpr double kQuantMax = 32767.0;

uint16_t read16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

uint32_t read32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
         (static_cast<uint32_t>(p[3]) << 24);
}

struct WavLayout {
  uint16_t formatTag = 0;  // effective: the sub-format's for an extensible "fmt "
  uint16_t channels = 0;
  uint32_t sampleRate = 0;
  uint16_t bitsPerSample = 0;
  bool hasData = false;
  size_t dataStart = 0;
  size_t dataSize = 0;
};

void readFormat(const uint8_t* data, uint32_t size, WavLayout& layout) {
  layout.formatTag = read16(data);
  layout.channels = read16(data + 2);
  layout.sampleRate = read32(data + 4);
  layout.bitsPerSample = read16(data + 14);
  if (size >= kExtensibleFmtBytes && layout.formatTag == kFormatExtensible)
    layout.formatTag = read16(data + kSubFormatOffset);
}

// Walks the chunks while a whole header fits; offsets are kept in 64 bits so
// a declared size near 4 GiB cannot wrap around.
WavLayout walkChunks(const uint8_t* bytes, size_t size) {
  WavLayout layout;
  uint64_t offset = kFirstChunkOffset;
  while (offset + kChunkHeaderBytes <= size) {
    const uint8_t* header = bytes + offset;
    const uint32_t chunkSize = read32(header + 4);
    const uint64_t dataStart = offset + kChunkHeaderBytes;
    const bool isData = std::memcmp(header, "data", 4) == 0;
    if (dataStart + chunkSize > size) {
      if (isData && dataStart < size) {
        layout.hasData = true;
        layout.dataStart = static_cast<size_t>(dataStart);
        layout.dataSize = size - static_cast<size_t>(dataStart);
      }
      break;
    }
    if (std::memcmp(header, "fmt ", 4) == 0 && chunkSize >= kMinimumFmtBytes) {
      readFormat(bytes + dataStart, chunkSize, layout);
    } else if (isData) {
      layout.hasData = true;
      layout.dataStart = static_cast<size_t>(dataStart);
      layout.dataSize = chunkSize;
    }
    offset = dataStart + chunkSize + (chunkSize & 1u);
  }
  return layout;
}

double channelValue(const uint8_t* p, const WavLayout& layout) {
  if (layout.formatTag == kFormatFloat) {
    float value;
    const uint32_t bits = read32(p);
    std::memcpy(&value, &bits, sizeof value);
    return value;
  }
  if (layout.bitsPerSample == 16) return static_cast<int16_t>(read16(p)) / kPcm16Scale;
  // Three bytes, sign-extended from bit 23.
  int32_t value = static_cast<int32_t>(p[0] | (p[1] << 8) | (p[2] << 16));
  if (value & 0x800000) value -= 0x1000000;
  return value / kPcm24Scale;
}

// The mean is formed in double, where it and its product with 32767 are exact
// for every integer depth, so the rounding below is the only one. A NaN float
// sample would make the integer conversion undefined; it becomes silence.
float quantise(double mean) {
  double q = std::round(mean * kQuantScale);
  if (std::isnan(q)) q = 0.0;
  if (q < kQuantMin) q = kQuantMin;
  if (q > kQuantMax) q = kQuantMax;
  return static_cast<float>(static_cast<int32_t>(q)) / kQuantDivisor;
}

bool supportedEncoding(const WavLayout& layout) {
  return (layout.formatTag == kFormatPcm && (layout.bitsPerSample == 16 || layout.bitsPerSample == 24)) ||
         (layout.formatTag == kFormatFloat && layout.bitsPerSample == 32);
}

}  // namespace

bool decodeWav(const uint8_t* bytes, size_t size, WavAudio& audio, std::string& error) {
  if (size < kMinimumFileBytes || std::memcmp(bytes, "RIFF", 4) != 0 || std::memcmp(bytes + 8, "WAVE", 4) != 0) {
    error = "not a RIFF/WAVE file";
    return false;
  }
  const WavLayout layout = walkChunks(bytes, size);
  if (!layout.hasData || layout.dataSize == 0) {
    error = "no data chunk";
    return false;
  }
  if (layout.channels != 1 && layout.channels != 2) {
    error = "unsupported channel count " + std::to_string(layout.channels);
    return false;
  }
  const size_t bytesPerSample = layout.bitsPerSample / 8u;
  const size_t bytesPerFrame = layout.channels * bytesPerSample;
  if (layout.bitsPerSample < 8 || layout.dataSize < bytesPerFrame) {
    error = "empty or unreadable data chunk";
    return false;
  }
  if (!supportedEncoding(layout)) {
    error = "unsupported WAV format tag " + std::to_string(layout.formatTag) + " / " +
            std::to_string(layout.bitsPerSample) + "-bit";
    return false;
  }
  const size_t frames = layout.dataSize / bytesPerFrame;
  std::vector<float> samples(frames);
  const uint8_t* frame = bytes + layout.dataStart;
  for (size_t i = 0; i < frames; ++i, frame += bytesPerFrame) {
    double sum = 0.0;
    for (size_t channel = 0; channel < layout.channels; ++channel)
      sum += channelValue(frame + channel * bytesPerSample, layout);
    samples[i] = quantise(sum / layout.channels);
  }
  audio.samples = std::move(samples);
  audio.sampleRate = layout.sampleRate == 0 ? kDefaultSampleRate : static_cast<double>(layout.sampleRate);
  return true;
}

}  // namespace lirex
