// NoteSequence: the notes a render plays, in seconds, whatever they were read
// from (a standard MIDI file or an inline note list). Times are kept in
// seconds rather than frames so one sequence renders at any sample rate.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pendula::render {

enum class NoteEventKind : uint8_t { On, Off };

struct NoteEvent {
  double seconds;
  NoteEventKind kind;
  uint8_t channel;  // 0 to 15
  uint8_t pitch;    // MIDI note number, 0 to 127
  float velocity;   // 0 to 1; note-ons only
};

struct NoteSequence {
  // In time order; see sortNoteEvents for events at the same time.
  std::vector<NoteEvent> events;
  // Where the music ends: the last event or a later end marker. The tail
  // is rendered from here.
  double endSeconds = 0.0;
};

// Puts events in time order. At the same time note-offs come before
// note-ons, so a note that ends where the next one of the same pitch begins
// does not cut the new one short; otherwise the input order is kept.
void sortNoteEvents(std::vector<NoteEvent>& events);

// Number of note-on events.
size_t noteCount(const NoteSequence& sequence);

}  // namespace pendula::render
