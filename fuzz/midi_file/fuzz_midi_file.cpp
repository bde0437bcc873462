// Feeds arbitrary bytes to the MIDI file reader: it must accept or refuse
// every input without a fault, and an accepted file must come out in time
// order, within its length, with every note released.
#include "tools/render/midi_file.h"

#include <array>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using pendula::render::NoteEventKind;
  pendula::render::MidiFile file;
  std::string error;
  if (!pendula::render::readMidiFile(data, size, file, error)) {
    if (error.empty()) std::abort();
    return 0;
  }
  constexpr size_t kChannels = 16;
  constexpr size_t kPitches = 128;
  std::array<bool, kChannels * kPitches> sounding{};
  const auto& events = file.notes.events;
  for (size_t i = 0; i < events.size(); ++i) {
    if (i > 0 && events[i].seconds < events[i - 1].seconds) std::abort();
    if (events[i].seconds > file.notes.endSeconds) std::abort();
    sounding[events[i].channel * kPitches + events[i].pitch] = events[i].kind == NoteEventKind::On;
  }
  for (bool on : sounding)
    if (on) std::abort();
  return 0;
}
