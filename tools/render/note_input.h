// The notes of a render, from a MIDI file or an inline note list, with a
// line that says where they came from for the summary.
#pragma once

#include "tools/render/note_sequence.h"

#include <string>

namespace pendula::render {

bool readMidiNotes(const std::string& path, NoteSequence& notes, std::string& source, std::string& error);
bool readNoteList(const std::string& list, NoteSequence& notes, std::string& source, std::string& error);

}  // namespace pendula::render
