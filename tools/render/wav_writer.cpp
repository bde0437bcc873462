/*
 * Encodes interleaved float frames as WAV through libsndfile, into a temporary file that gets its
 * real name only in commit. The order is open, any number of writes, then commit; a non-null sound
 * marks the open state.
 */
#include "tools/render/wav_writer.h"

#include <sndfile.h>

namespace pendula::render {

const char* sampleFormatName(SampleFormat format) {
  return format == SampleFormat::Float32 ? "32-bit float" : "24-bit PCM";
}

WavWriter::~WavWriter() { close(); }

void WavWriter::close() {
  if (sound) sf_close(sound);
  sound = nullptr;
}

bool WavWriter::open(const std::string& path, int sampleRate, int channels, SampleFormat format,
                     std::string& error) {
  close();
  if (!file.create(path, error)) return false;
  SF_INFO info{};
  info.samplerate = sampleRate;
  info.channels = channels;
  info.format = SF_FORMAT_WAV | (format == SampleFormat::Float32 ? SF_FORMAT_FLOAT : SF_FORMAT_PCM_24);
  sound = sf_open(file.temporaryPath().c_str(), SFM_WRITE, &info);
  if (!sound) {
    // With no handle to ask, a null argument fetches the reason of the failed open.
    error = "cannot write " + path + ": " + sf_strerror(nullptr);
    file.discard();
    return false;
  }
  // The PEAK chunk holds the time of writing; without it equal renders
  // give equal files.
  sf_command(sound, SFC_SET_ADD_PEAK_CHUNK, nullptr, SF_FALSE);
  // Makes samples beyond full scale saturate when they are converted to 24-bit integers, instead
  // of wrapping around.
  sf_command(sound, SFC_SET_CLIPPING, nullptr, SF_TRUE);
  return true;
}

bool WavWriter::write(const float* interleaved, int64_t frames, std::string& error) {
  if (!sound) {
    error = "no WAV file is open";
    return false;
  }
  // RenderOutput passes zero frames when a whole block is held back as silence.
  if (frames <= 0) return true;
  if (sf_writef_float(sound, interleaved, frames) != frames) {
    error = "cannot write " + file.destinationPath() + ": " + sf_strerror(sound);
    return false;
  }
  return true;
}

bool WavWriter::commit(std::string& error) {
  if (!sound) {
    error = "no WAV file is open";
    return false;
  }
  // Closing completes the WAV header, so it must come before the rename. The handle is gone
  // afterwards even on failure, so the message comes from the status number.
  const int status = sf_close(sound);
  sound = nullptr;
  if (status != 0) {
    error = "cannot complete " + file.destinationPath() + ": " + sf_error_number(status);
    file.discard();
    return false;
  }
  return file.commit(error);
}

}  // namespace pendula::render
