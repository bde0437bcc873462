/*
 * Fetches a render's notes from a MIDI file or an inline list and words the summary line that
 * names their source. Each function hands the work to its parser and puts its own context in front
 * of the parser's reason when that fails. source is set only on success, after the notes are in
 * place.
 */
#include "tools/render/note_input.h"

#include "tools/render/midi_file.h"
#include "tools/render/note_list.h"
#include "tools/render/replacing_file.h"

namespace pendula::render {

namespace {
std::string notesText(const NoteSequence& notes) {
  const size_t count = noteCount(notes);
  return std::to_string(count) + (count == 1 ? " note" : " notes");
}
}  // namespace

bool readMidiNotes(const std::string& path, NoteSequence& notes, std::string& source, std::string& error) {
  std::string bytes;
  std::string reason;
  if (!readWholeFile(path, bytes, reason)) {
    error = "cannot read the MIDI file: " + reason;
    return false;
  }
  MidiFile file;
  if (!readMidiFile(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), file, reason)) {
    error = "malformed MIDI file " + path + ": " + reason;
    return false;
  }
  // Parsing into a local MidiFile first means that a failed read leaves the caller's notes as they
  // were.
  notes = std::move(file.notes);
  source = notesText(notes) + " from " + path + " (format " + std::to_string(file.format) + ", " +
           std::to_string(file.trackCount) + (file.trackCount == 1 ? " track)" : " tracks)");
  return true;
}

bool readNoteList(const std::string& list, NoteSequence& notes, std::string& source, std::string& error) {
  std::string reason;
  if (!parseNoteList(list, notes, reason)) {
    error = "bad note list: " + reason;
    return false;
  }
  source = notesText(notes) + " from the note list";
  return true;
}

}  // namespace pendula::render
