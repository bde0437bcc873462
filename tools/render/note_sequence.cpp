/*
 * Orders note events for playback and counts the notes in a sequence, keeping no state between
 * calls.
 */
#include "tools/render/note_sequence.h"

#include <algorithm>

namespace pendula::render {

void sortNoteEvents(std::vector<NoteEvent>& events) {
  std::stable_sort(events.begin(), events.end(), [](const NoteEvent& a, const NoteEvent& b) {
    if (a.seconds != b.seconds) return a.seconds < b.seconds;
    // Two events of one kind compare as equal here, which leaves their order to the stable sort.
    return a.kind == NoteEventKind::Off && b.kind == NoteEventKind::On;
  });
}

size_t noteCount(const NoteSequence& sequence) {
  return static_cast<size_t>(std::count_if(sequence.events.begin(), sequence.events.end(),
                                           [](const NoteEvent& e) { return e.kind == NoteEventKind::On; }));
}

}  // namespace pendula::render
