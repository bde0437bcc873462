/*
 * Checks that WAV bytes decode to mono samples on a 16-bit grid, and that files the decoder can't
 * use are refused with a fixed text. The input comes from two sources: byte vectors put together
 * chunk by chunk, which can be malformed on purpose, and files written by libsndfile into a
 * temporary folder. Both go through decode, which passes on the samples and rate or the error. For
 * the libsndfile files the expected samples are computed in the test from libsndfile's own
 * reading.
 */
#include "banks/wav_decoder.h"

#include "tests/unit/banks/temp_folder.h"
#include "tests/unit/banks/wav_bytes.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <limits>
#include <random>

namespace lirex {
namespace {

using testing::Bytes;
using testing::Chunk;
using testing::dataChunk;
using testing::fmtChunk;
using testing::pcm16;
using testing::pcm24;
using testing::riffWave;

// One step of the 16-bit grid. Expected samples are written as a whole number of steps, which a
// float holds exactly.
constexpr float kStep = 1.0f / 32768.0f;

// The decoder is given an exactly sized heap copy, so a read past the end
// trips AddressSanitizer.
bool decode(const Bytes& bytes, WavAudio& audio, std::string& error) {
  const Bytes exact(bytes.begin(), bytes.end());
  return decodeWav(exact.data(), exact.size(), audio, error);
}

// Format tag 3 is IEEE float. With two channels the values are interleaved, left then right.
Bytes floatFile(const std::vector<float>& values, uint16_t channels = 1) {
  return riffWave({fmtChunk(3, channels, 48000, 32), dataChunk(testing::float32(values))});
}

TEST(WavDecoder, DecodesEveryEncodingAsQuantisedMono) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    const char* name;
    Bytes file;
    std::vector<float> samples;
    // The rate expected in the result, which differs from the header when that says 0.
    double rate;
  } cases[] = {
      {"stereo 16-bit opposite channels cancel",
       riffWave({fmtChunk(1, 2, 44100, 16), dataChunk(pcm16({32767, -32767}))}),
       {0.0f},
       44100},
      // The x32767 scaling loses one step at both ends; 16385 shows the
      // rounding is of the exact product, 16384 that halves go away from 0.
      {"mono 16-bit extremes",
       riffWave({fmtChunk(1, 1, 48000, 16), dataChunk(pcm16({-32768, 32767, 16384, 16385, -16384}))}),
       {-32767 * kStep, 32766 * kStep, 0.5f, 0.5f, -0.5f},
       48000},
      {"float clamps and keeps",
       floatFile({1.0f, 1.5f, -2.0f, 0.5f}),
       {32767 * kStep, 32767 * kStep, -1.0f, 0.5f},
       48000},
      {"float NaN is silence", floatFile({nan, 0.25f}), {0.0f, 0.25f}, 48000},
      {"float stereo averages",
       floatFile({0.5f, -0.25f}, 2),
       {static_cast<float>(std::round(0.125 * 32767)) * kStep},
       48000},
      {"24-bit extremes",
       riffWave({fmtChunk(1, 1, 96000, 24), dataChunk(pcm24({0x800000, 0x7FFFFF, 0x400000}))}),
       {-32767 * kStep, 32767 * kStep, 0.5f},
       96000},
      {"24-bit stereo",
       riffWave({fmtChunk(1, 2, 48000, 24), dataChunk(pcm24({0x400000, 0x400000, -0x400000, 0}))}),
       {0.5f, -0.25f},
       48000},
      {"extensible float",
       riffWave({fmtChunk(0, 1, 48000, 32, 3), dataChunk(testing::float32({0.5f}))}),
       {0.5f},
       48000},
      {"extensible pcm 16-bit stereo",
       riffWave({fmtChunk(0, 2, 22050, 16, 1), dataChunk(pcm16({16384, 16384}))}),
       {0.5f},
       22050},
      {"rate 0 means 48000", riffWave({fmtChunk(1, 1, 0, 16), dataChunk(pcm16({0, 0}))}), {0.0f, 0.0f}, 48000},
      {"odd unknown chunk skipped with its pad byte",
       riffWave({{"LIST", {1, 2, 3}}, fmtChunk(1, 1, 48000, 16), {"junk", {9}}, dataChunk(pcm16({16384}))}),
       {0.5f},
       48000},
      {"trailing partial frame ignored",
       riffWave({fmtChunk(1, 2, 48000, 16), dataChunk(pcm16({16384, 16384, 7}))}),
       {0.5f},
       48000},
      {"last fmt and data chunks win",
       riffWave({fmtChunk(1, 2, 8000, 16), dataChunk(pcm16({1, 2})), fmtChunk(1, 1, 16000, 16),
                 dataChunk(pcm16({16384, -16384}))}),
       {0.5f, -0.5f},
       16000},
      {"short fmt chunk ignored",
       riffWave({fmtChunk(1, 1, 32000, 16), {"fmt ", {2, 0, 2, 0}}, dataChunk(pcm16({16384}))}),
       {0.5f},
       32000},
  };
  for (const auto& c : cases) {
    WavAudio audio;
    std::string error;
    ASSERT_TRUE(decode(c.file, audio, error)) << c.name << ": " << error;
    // Exact comparison is right here, since a whole number of steps divided by a power of two has
    // no rounding error in a float.
    EXPECT_EQ(audio.samples, c.samples) << c.name;
    EXPECT_EQ(audio.sampleRate, c.rate) << c.name;
  }
}

TEST(WavDecoder, DataChunkLongerThanTheFileIsCutAtTheEnd) {
  Bytes file = riffWave({fmtChunk(1, 1, 48000, 16), dataChunk(Bytes(400, 0))});
  // The data is the last 400 bytes and its size field the 4 bytes before it. The file has 12 + 24
  // + 8 + 400 = 444 bytes, so the field starts at byte 40.
  const size_t sizeField = file.size() - 400 - 4;
  file[sizeField] = 0x40;  // 1 000 000 = 0x000F4240
  file[sizeField + 1] = 0x42;
  file[sizeField + 2] = 0x0F;
  file[sizeField + 3] = 0x00;
  WavAudio audio;
  std::string error;
  ASSERT_TRUE(decode(file, audio, error)) << error;
  // The 400 bytes really present hold 200 frames of 2 bytes; the declared size would have meant
  // 500 000.
  EXPECT_EQ(audio.samples.size(), 200u);
}

TEST(WavDecoder, RefusesWithItsTexts) {
  Bytes notWave = riffWave({fmtChunk(1, 1, 48000, 16), dataChunk(pcm16({1, 2, 3, 4}))});
  // Byte 8 is the first letter of "WAVE". The four samples make the file 52 bytes long, so it is
  // the tag and not the minimum length that gets it refused.
  notWave[8] = 'X';
  const Bytes noData = riffWave({fmtChunk(1, 1, 48000, 16), {"LIST", Bytes(20, 0)}});
  // A chunk claiming almost 4 GiB ends the walk; its offset must not wrap.
  const Bytes hugeChunk =
      riffWave({fmtChunk(1, 1, 48000, 16), {"LIST", Bytes(4, 0), true, 0xFFFFFFF9u}, dataChunk(pcm16({1, 2}))});
  // The texts also fix which check comes first. A file with no fmt chunk reports 0 channels, and
  // 4-bit samples, whose whole-byte size is 0, count as unreadable data and not as an unsupported
  // format. An extensible file is reported by its sub-format tag, or by 65534 when the fmt chunk
  // is too short to hold one. For the huge chunk, 44 + 0xFFFFFFF9 in 32 bits would wrap to 37,
  // back inside the file.
  const struct {
    const char* name;
    Bytes file;
    const char* error;
  } cases[] = {
      {"shorter than 44 bytes", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'}, "not a RIFF/WAVE file"},
      {"no WAVE tag", notWave, "not a RIFF/WAVE file"},
      {"no data chunk", noData, "no data chunk"},
      {"huge chunk before the data", hugeChunk, "no data chunk"},
      {"empty data chunk", riffWave({fmtChunk(1, 1, 48000, 16), {"LIST", Bytes(8, 0)}, dataChunk({})}),
       "no data chunk"},
      {"three channels", riffWave({fmtChunk(1, 3, 48000, 16), dataChunk(pcm16({1, 2, 3, 4, 5, 6}))}),
       "unsupported channel count 3"},
      {"no fmt chunk", riffWave({{"LIST", Bytes(16, 0)}, dataChunk(pcm16({1, 2}))}), "unsupported channel count 0"},
      {"data shorter than a frame", riffWave({fmtChunk(1, 2, 48000, 16), {"LIST", Bytes(4, 0)}, dataChunk({1, 2, 3})}),
       "empty or unreadable data chunk"},
      {"4-bit samples", riffWave({fmtChunk(1, 1, 48000, 4), dataChunk(pcm16({1, 2}))}),
       "empty or unreadable data chunk"},
      {"8-bit PCM", riffWave({fmtChunk(1, 1, 48000, 8), dataChunk({1, 2, 3, 4})}),
       "unsupported WAV format tag 1 / 8-bit"},
      {"32-bit PCM", riffWave({fmtChunk(1, 1, 48000, 32), dataChunk(pcm16({1, 2}))}),
       "unsupported WAV format tag 1 / 32-bit"},
      {"64-bit float", riffWave({fmtChunk(3, 1, 48000, 64), dataChunk(Bytes(8, 0))}),
       "unsupported WAV format tag 3 / 64-bit"},
      {"extensible tag in a short fmt", riffWave({fmtChunk(0xFFFE, 1, 48000, 16), dataChunk(pcm16({1, 2}))}),
       "unsupported WAV format tag 65534 / 16-bit"},
      {"extensible A-law", riffWave({fmtChunk(0, 1, 48000, 16, 6), dataChunk(pcm16({1, 2}))}),
       "unsupported WAV format tag 6 / 16-bit"},
  };
  for (const auto& c : cases) {
    WavAudio audio;
    // 9.0 lies outside the -1..1 range of decoded samples, so it can't be mistaken for a result.
    audio.samples = {9.0f};
    std::string error;
    EXPECT_FALSE(decode(c.file, audio, error)) << c.name;
    EXPECT_EQ(error, c.error) << c.name;
    EXPECT_EQ(audio.samples, std::vector<float>{9.0f}) << c.name << ": a refusal leaves the audio alone";
  }
}

// Files written by libsndfile (with its own chunk layouts: fact, PEAK,
// extensible headers) decode to libsndfile's reading of the same samples,
// folded and quantised.
TEST(WavDecoder, AgreesWithLibsndfileOnItsFiles) {
  const struct {
    const char* name;
    int format;
    int channels;
  } cases[] = {
      {"wav pcm16 stereo", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 2},
      {"wav pcm24 mono", SF_FORMAT_WAV | SF_FORMAT_PCM_24, 1},
      {"wav float stereo", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 2},
      {"wavex pcm24 stereo", SF_FORMAT_WAVEX | SF_FORMAT_PCM_24, 2},
      {"wavex float mono", SF_FORMAT_WAVEX | SF_FORMAT_FLOAT, 1},
  };
  // Each case overwrites the same file.wav, and the folder goes away when the test ends.
  const testing::TempFolder folder;
  // The fixed seed repeats the same samples on each run, so a failing frame can be looked at
  // again.
  std::mt19937 random(12);
  std::uniform_real_distribution<double> amplitude(-1.0, 1.0);
  // An odd count makes the 24-bit mono data 999 * 3 = 2997 bytes long, an odd size that needs a
  // pad byte.
  constexpr sf_count_t kFrames = 999;
  for (const auto& c : cases) {
    const std::string path = folder.path() + "/file.wav";
    std::vector<double> written(kFrames * c.channels);
    for (double& value : written) value = amplitude(random);
    SF_INFO info{};
    info.samplerate = 44100;
    info.channels = c.channels;
    info.format = c.format;
    SNDFILE* out = sf_open(path.c_str(), SFM_WRITE, &info);
    ASSERT_NE(out, nullptr) << c.name;
    ASSERT_EQ(sf_writef_double(out, written.data(), kFrames), kFrames) << c.name;
    // Closing writes out the final header sizes and must come before the file is opened again for
    // reading.
    sf_close(out);

    // libsndfile expects the format field to be 0 when it opens a file like this for reading, so
    // the struct is zeroed and not reused from the write.
    SF_INFO readInfo{};
    SNDFILE* in = sf_open(path.c_str(), SFM_READ, &readInfo);
    ASSERT_NE(in, nullptr) << c.name;
    // The expected samples start from what the file holds, not from `written`, because storing as
    // 16-bit, 24-bit or float has already rounded the values.
    std::vector<double> stored(kFrames * c.channels);
    ASSERT_EQ(sf_readf_double(in, stored.data(), kFrames), kFrames) << c.name;
    sf_close(in);

    WavAudio audio;
    std::string error;
    ASSERT_TRUE(decode(folder.read("file.wav"), audio, error)) << c.name << ": " << error;
    ASSERT_EQ(audio.samples.size(), static_cast<size_t>(kFrames)) << c.name;
    EXPECT_EQ(audio.sampleRate, 44100.0) << c.name;
    for (sf_count_t frame = 0; frame < kFrames; ++frame) {
      double sum = 0;
      for (int channel = 0; channel < c.channels; ++channel) sum += stored[frame * c.channels + channel];
      // Repeats the decoder's arithmetic in double. Channels at 0.75 and 0.25 sum to 1.0, average
      // to 0.5, scale to 16383.5 and round away from zero to 16384, which is 0.5 after the
      // division.
      const double q = std::clamp(std::round(sum / c.channels * 32767.0), -32768.0, 32767.0);
      // Stops at the first wrong frame, since an error in the scaling would otherwise print up to
      // 999 failures.
      ASSERT_EQ(audio.samples[frame], static_cast<float>(q / 32768.0)) << c.name << " frame " << frame;
    }
  }
}

}  // namespace
}  // namespace lirex
