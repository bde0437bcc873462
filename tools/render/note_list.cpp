/*
 * Parses an inline note list into a time-ordered sequence. The text is split into notes and each
 * note into fields, both as views into the caller's text, and every note becomes an on event and
 * an off event. The first faulty field ends the parse with a message that quotes the note. The
 * result grows in a local sequence and is handed over only when the whole list is good.
 */
#include "tools/render/note_list.h"

#include "tools/render/whole_text_number.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace pendula::render {

namespace {

constexpr int kMaxPitch = 127;
constexpr int kMinVelocity = 1;
constexpr int kMaxVelocity = 127;
constexpr int kDefaultVelocity = 100;
constexpr int kSemitonesPerOctave = 12;
constexpr int kMinOctave = -1;  // C-1 is MIDI note 0
constexpr int kMinFields = 3;
constexpr int kMaxFields = 4;
// Semitones above C of the note letters A to G.
constexpr int kLetterSemitones[] = {9, 11, 0, 2, 4, 5, 7};

bool isNoteSeparator(char c) { return c == ',' || c == ';' || c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isFieldSeparator(char c) { return c == ':'; }

// Empty parts are kept only where they are meaningful (an empty field is a
// fault to report; runs of separators between notes are not).
std::vector<std::string_view> split(std::string_view text, bool (*separator)(char), bool keepEmpty) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  // The loop runs one step past the last character to close the final part. With keepEmpty,
  // "C4::1" gives three parts, the middle one empty.
  for (size_t i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !separator(text[i])) continue;
    if (keepEmpty || i > start) parts.push_back(text.substr(start, i - start));
    start = i + 1;
  }
  return parts;
}

}  // namespace

bool parsePitch(std::string_view text, int& pitch) {
  int number = 0;
  if (parseWholeTextNumber(text, number)) {
    if (number < 0 || number > kMaxPitch) return false;
    pitch = number;
    return true;
  }
  if (text.empty()) return false;
  const char letter = static_cast<char>(text[0] & ~0x20);  // upper case
  if (letter < 'A' || letter > 'G') return false;
  int semitone = kLetterSemitones[letter - 'A'];
  size_t next = 1;
  // Only a lower-case b in second place is a flat, so "bb2" reads as B flat in octave 2.
  if (next < text.size() && (text[next] == '#' || text[next] == 'b')) {
    semitone += text[next] == '#' ? 1 : -1;
    ++next;
  }
  int octave = 0;
  if (!parseWholeTextNumber(text.substr(next), octave)) return false;
  // F#3 gives (3 + 1) * 12 + 5 + 1 = 54. The range is checked on the result, since G9 is 127 but
  // G#9 would be 128.
  const int value = (octave - kMinOctave) * kSemitonesPerOctave + semitone;
  if (value < 0 || value > kMaxPitch) return false;
  pitch = value;
  return true;
}

bool parseNoteList(std::string_view text, NoteSequence& out, std::string& error) {
  NoteSequence sequence;
  const std::vector<std::string_view> notes = split(text, isNoteSeparator, false);
  if (notes.empty()) {
    error = "the note list holds no note";
    return false;
  }
  for (size_t n = 0; n < notes.size(); ++n) {
    const std::string where = "note " + std::to_string(n + 1) + " (\"" + std::string(notes[n]) + "\"): ";
    const std::vector<std::string_view> parts = split(notes[n], isFieldSeparator, true);
    // This check must come before the fields are read by index below.
    if (parts.size() < kMinFields || parts.size() > kMaxFields) {
      error = where + "expected PITCH:START:LENGTH[:VELOCITY]";
      return false;
    }
    int pitch = 0;
    double start = 0.0;
    double length = 0.0;
    int velocity = kDefaultVelocity;
    if (!parsePitch(parts[0], pitch)) {
      error = where + "\"" + std::string(parts[0]) + "\" is no pitch (a MIDI note number 0 to 127 or a name such as C4, F#3 or Bb2)";
      return false;
    }
    // The isfinite test is needed because neither a NaN nor infinity is below 0.
    if (!parseWholeTextNumber(parts[1], start) || !std::isfinite(start) || start < 0.0) {
      error = where + "the start must be a number of seconds, 0 or more";
      return false;
    }
    if (!parseWholeTextNumber(parts[2], length) || !std::isfinite(length) || length <= 0.0) {
      error = where + "the length must be a number of seconds above 0";
      return false;
    }
    if (parts.size() == kMaxFields &&
        (!parseWholeTextNumber(parts[3], velocity) || velocity < kMinVelocity || velocity > kMaxVelocity)) {
      error = where + "the velocity must be a whole number from 1 to 127";
      return false;
    }
    const auto key = static_cast<uint8_t>(pitch);
    sequence.events.push_back({start, NoteEventKind::On, 0, key, static_cast<float>(velocity) / kMaxVelocity});
    sequence.events.push_back({start + length, NoteEventKind::Off, 0, key, 0.0f});
    // Notes may be listed in any order and may overlap, so the end is the latest release so far,
    // not that of the last note.
    sequence.endSeconds = std::max(sequence.endSeconds, start + length);
  }
  // For "C4:0:1, C4:1:1" this puts the first note's release, at 1 second, ahead of the second
  // note's start.
  sortNoteEvents(sequence.events);
  out = std::move(sequence);
  return true;
}

}  // namespace pendula::render
