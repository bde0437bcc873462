// Inline note lists for quick renders without a MIDI file:
//
//   "C4:0:1, E4:0.5:1:80, 67:1:2"
//
// Each note is PITCH:START:LENGTH[:VELOCITY], separated by commas, semicolons
// or white space. PITCH is a MIDI note number (0 to 127) or a name such as
// C4 (60), F#3 or Bb2 (octaves -1 to 9); START and LENGTH are seconds
// (start 0 or later, length above 0); VELOCITY is 1 to 127 (default 100).
// All notes play on MIDI channel 1.
#pragma once

#include "tools/render/note_sequence.h"

#include <string>
#include <string_view>

namespace pendula::render {

// On failure returns false, leaves out untouched and names the faulty note
// and field in error.
bool parseNoteList(std::string_view text, NoteSequence& out, std::string& error);

// A note name or number to the MIDI note number; false when it is neither.
bool parsePitch(std::string_view text, int& pitch);

}  // namespace pendula::render
