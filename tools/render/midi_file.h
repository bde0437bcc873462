// Reader of standard MIDI files, format 0 (one track) and format 1 (several
// tracks sharing one tempo map). It keeps note-ons (with velocity) and
// note-offs on all 16 channels and the tempo changes that place them in
// time; every other event is read past and ignored. Files of format 2, and
// files that break the format anywhere, are refused with the reason and the
// byte where it was found.
//
// Plain C++ without the SDK, so the fuzzer and the tests use it directly.
#pragma once

#include "tools/render/note_sequence.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace pendula::render {

struct MidiFile {
  int format = 0;
  int trackCount = 0;
  // Notes still sounding where the file ends are released there, as a
  // sequencer does when playback stops.
  NoteSequence notes;
};

// Reads the whole file image. On failure returns false, leaves out
// untouched and describes the fault in error (with its byte offset).
bool readMidiFile(const uint8_t* data, size_t size, MidiFile& out, std::string& error);

}  // namespace pendula::render
