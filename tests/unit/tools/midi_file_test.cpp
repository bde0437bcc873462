// The MIDI file reader over a table of small valid and malformed files,
// built byte by byte so each row shows what it is about.
#include "tools/render/midi_file.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <string>
#include <vector>

using pendula::render::MidiFile;
using pendula::render::NoteEvent;
using pendula::render::NoteEventKind;
using pendula::render::readMidiFile;

namespace {

using Bytes = std::vector<uint8_t>;

// Takes the left side by value and appends to that copy, so a chain of + builds a file from left
// to right and leaves constants such as kEndOfTrack unchanged.
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Most significant byte first, as MIDI files store numbers: be32(100) gives 0, 0, 0, 100. The
// casts keep the low eight bits of each shift.
Bytes be32(uint32_t v) {
  return {uint8_t(v >> 24), uint8_t(v >> 16), uint8_t(v >> 8), uint8_t(v)};
}

// Always 14 bytes: four of tag, four of length and six of content. The first track chunk therefore
// starts at byte 14 and its events at byte 22, which the byte positions in the expected messages
// rely on. The division goes in as raw 16 bits, so a row can also pass an SMPTE value.
Bytes header(uint16_t format, uint16_t tracks, uint16_t division) {
  return Bytes{'M', 'T', 'h', 'd'} + be32(6) +
         Bytes{uint8_t(format >> 8), uint8_t(format), uint8_t(tracks >> 8), uint8_t(tracks), uint8_t(division >> 8),
               uint8_t(division)};
}

// The array reference admits exactly four letters plus the terminating zero. The length is taken
// from the body and so is always right; rows that need a false length spell out the chunk by hand.
Bytes chunk(const char (&tag)[5], const Bytes& body) {
  return Bytes{uint8_t(tag[0]), uint8_t(tag[1]), uint8_t(tag[2]), uint8_t(tag[3])} +
         be32(static_cast<uint32_t>(body.size())) + body;
}

Bytes track(const Bytes& events) { return chunk("MTrk", events); }

// A delta time of 0 followed by the end-of-track meta event with no data. Rows leave it off when
// the end of the track is what they test.
const Bytes kEndOfTrack = {0x00, 0xFF, 0x2F, 0x00};

// One-track format 0 file at 96 ticks per quarter note (120 beats per
// minute by default, so 96 ticks are 0.5 s).
Bytes format0(const Bytes& events) { return header(0, 1, 96) + track(events); }

// One event as the reader should report it, with its time counted in seconds from the start of the
// file. The velocity of a note-off is not compared, so the 0 in those rows is a filler.
struct Expected {
  double seconds;
  NoteEventKind kind;
  int channel;
  int pitch;
  int velocity;  // MIDI velocity of note-ons
};

constexpr NoteEventKind On = NoteEventKind::On;
constexpr NoteEventKind Off = NoteEventKind::Off;

struct ValidCase {
  const char* name;
  Bytes file;
  std::vector<Expected> events;
  double endSeconds;
};

// Times follow from ticks. 0x30 is 48 ticks, 0.25 s at the default tempo. The tempo bytes 0F 42 40
// are 1000000 microseconds, one second per quarter note. In the mid-note row 96 ticks pass at the
// old tempo (0.5 s), then the delta time 81 40 gives 128 + 64 = 192 ticks at the new one (2 s), so
// the note ends at 2.5 s.
std::vector<ValidCase> validCases() {
  // In the SMPTE row 0xE7 is -25 as a signed byte and 0x28 is 40, which makes 1000 ticks a second;
  // the delta time 83 74 is 3 * 128 + 116 = 500 ticks, or 0.5 s. In the last row one track ends
  // pitch 60 at the tick where the other starts it; with the order reversed, the note-off would
  // end the note that has just begun.
  return {
      {"note on and off", format0(Bytes{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 64} + kEndOfTrack),
       {{0.0, On, 0, 60, 100}, {0.5, Off, 0, 60, 0}}, 0.5},
      {"running status, velocity 0 ends a note, channel kept",
       format0(Bytes{0x00, 0x95, 60, 100, 0x30, 60, 0} + kEndOfTrack), {{0.0, On, 5, 60, 100}, {0.25, Off, 5, 60, 0}},
       0.25},
      {"two-byte delta time and tempo change mid-note",
       format0(Bytes{0x00, 0x90, 64, 1, 0x60, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x81, 0x40, 0x80, 64, 0} +
               kEndOfTrack),
       {{0.0, On, 0, 64, 1}, {2.5, Off, 0, 64, 0}}, 2.5},
      {"tempo map of the first track times the second track",
       header(1, 2, 96) + track(Bytes{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40} + kEndOfTrack) +
           track(Bytes{0x60, 0x90, 67, 90, 0x60, 0x80, 67, 0} + kEndOfTrack),
       {{1.0, On, 0, 67, 90}, {2.0, Off, 0, 67, 0}}, 2.0},
      {"SMPTE division: 25 frames of 40 ticks a second, tempo ignored",
       header(0, 1, 0xE728) +
           track(Bytes{0x00, 0xFF, 0x51, 0x03, 0x0F, 0x42, 0x40, 0x83, 0x74, 0x90, 60, 100, 0x83, 0x74, 0x80, 60, 0} +
                 kEndOfTrack),
       {{0.5, On, 0, 60, 100}, {1.0, Off, 0, 60, 0}}, 1.0},
      {"other events are read past: controller, program, pitch bend, pressure, SysEx, text, unknown chunk",
       header(1, 1, 96) + chunk("XFIH", Bytes{1, 2, 3}) +
           track(Bytes{0x00, 0xB0, 7, 100, 0x00, 0xC0, 5, 0x00, 0xE0, 0, 64, 0x00, 0xD0, 30, 0x00, 0xF0, 0x03, 1, 2,
                       0xF7, 0x00, 0xFF, 0x01, 0x02, 'h', 'i', 0x00, 0xA0, 60, 10, 0x00, 0x90, 60, 100, 0x60, 0x80,
                       60, 0} +
                 kEndOfTrack),
       {{0.0, On, 0, 60, 100}, {0.5, Off, 0, 60, 0}}, 0.5},
      {"a note still sounding is released where the file ends",
       format0(Bytes{0x00, 0x90, 72, 100, 0x60, 0xFF, 0x2F, 0x00}), {{0.0, On, 0, 72, 100}, {0.5, Off, 0, 72, 0}},
       0.5},
      {"a track without an end-of-track event ends with its chunk",
       format0(Bytes{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}), {{0.0, On, 0, 60, 100}, {0.5, Off, 0, 60, 0}}, 0.5},
      {"at the same time a note-off comes before a note-on, across tracks too",
       header(1, 2, 96) + track(Bytes{0x60, 0x90, 60, 100, 0x60, 0x80, 60, 0} + kEndOfTrack) +
           track(Bytes{0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0} + kEndOfTrack),
       {{0.0, On, 0, 60, 100}, {0.5, Off, 0, 60, 0}, {0.5, On, 0, 60, 100}, {1.0, Off, 0, 60, 0}}, 1.0},
  };
}

TEST(MidiFileTest, ReadsValidFiles) {
  for (const ValidCase& row : validCases()) {
    SCOPED_TRACE(row.name);
    MidiFile file;
    std::string error;
    ASSERT_TRUE(readMidiFile(row.file.data(), row.file.size(), file, error)) << error;
    // Stops here on a different count, because the loop indexes both lists by the same i.
    ASSERT_EQ(file.notes.events.size(), row.events.size());
    for (size_t i = 0; i < row.events.size(); ++i) {
      const NoteEvent& got = file.notes.events[i];
      const Expected& want = row.events[i];
      EXPECT_DOUBLE_EQ(got.seconds, want.seconds) << "event " << i;
      EXPECT_EQ(got.kind, want.kind) << "event " << i;
      EXPECT_EQ(got.channel, want.channel) << "event " << i;
      EXPECT_EQ(got.pitch, want.pitch) << "event " << i;
      if (want.kind == On) {
        // The reader reports velocity as a fraction of 127: 100 becomes about 0.787.
        EXPECT_FLOAT_EQ(got.velocity, want.velocity / 127.0f) << "event " << i;
      }
    }
    EXPECT_DOUBLE_EQ(file.notes.endSeconds, row.endSeconds);
  }
}

struct MalformedCase {
  const char* name;
  Bytes file;
  const char* error;  // the whole message, or a part of it
};

// Positions count from the start of the file. With the header's 14 bytes and a chunk's 8 in front,
// the stray data byte after one delta byte is at 23. An empty track ends at 26, where the missing
// second track is noticed. A second track's events start at 34, which puts its fourth byte, the
// 200, at 37.
std::vector<MalformedCase> malformedCases() {
  // Four bytes long, which is where "only 4 left in the file" comes from in the row with the
  // overlong track chunk.
  const Bytes note = {0x00, 0x90, 60, 100};
  // Other numbers in the rows: 0xE9 is -23 as a signed byte, hence 23 frames per second. In the
  // five-byte delta time the fourth byte 0x81 still has its top bit set and so announces another
  // one. The note before the text event sets a running status, and without that meta event the
  // bytes 60, 0 would be a valid note-off.
  return {
      {"empty file", {}, "byte 0: no MIDI file header (\"MThd\")"},
      {"a RIFF file", Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 4, 'W', 'A', 'V', 'E'}, "no MIDI file header"},
      {"short header", Bytes{'M', 'T', 'h', 'd'} + be32(4) + Bytes{0, 0, 0, 1}, "a header chunk shorter than 6 bytes"},
      {"header longer than the file", Bytes{'M', 'T', 'h', 'd'} + be32(60) + Bytes{0, 0, 0, 1, 0, 96},
       "a header chunk of 60 bytes with only 6 left"},
      {"format 2", header(2, 1, 96) + track(kEndOfTrack), "format 2 (independent sequences) is not supported"},
      {"format 0 with two tracks", header(0, 2, 96) + track(kEndOfTrack) + track(kEndOfTrack),
       "format 0 with 2 tracks"},
      {"no track", header(1, 0, 96), "format 1 with 0 tracks"},
      {"division 0", header(0, 1, 0) + track(kEndOfTrack), "a division of 0 ticks per quarter note"},
      {"SMPTE rate 23", header(0, 1, 0xE928) + track(kEndOfTrack), "an SMPTE division of 23 frames per second"},
      {"fewer tracks than declared", header(1, 2, 96) + track(kEndOfTrack),
       "byte 26: the header declares 2 tracks, the file holds 1"},
      {"track chunk longer than the file", header(0, 1, 96) + Bytes{'M', 'T', 'r', 'k'} + be32(100) + note,
       "byte 14: a chunk of 100 bytes with only 4 left in the file"},
      {"running status without a status byte", format0(Bytes{0x00, 60, 100} + kEndOfTrack),
       "track 1, byte 23: a data byte without an earlier status byte (running status)"},
      {"running status cancelled by a meta event",
       format0(note + Bytes{0x00, 0xFF, 0x01, 0x00, 0x00, 60, 0} + kEndOfTrack), "running status"},
      {"data byte above 127", format0(Bytes{0x00, 0x90, 60, 0xC0} + kEndOfTrack), "a data byte above 127"},
      {"event cut off by the track's end", format0(Bytes{0x00, 0x90, 60}), "the track ends inside an event"},
      {"delta time cut off", format0(note + Bytes{0x81}), "the track ends inside a delta time"},
      {"delta time of five bytes", format0(Bytes{0x81, 0x81, 0x81, 0x81, 0x01, 0x80, 60, 0}),
       "a delta time longer than four bytes"},
      {"tempo of two bytes", format0(Bytes{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1} + kEndOfTrack),
       "a tempo event of 2 bytes (3 expected)"},
      {"tempo 0", format0(Bytes{0x00, 0xFF, 0x51, 0x03, 0, 0, 0} + kEndOfTrack),
       "a tempo of 0 microseconds per quarter note"},
      {"system real-time status", format0(Bytes{0x00, 0xF8} + kEndOfTrack),
       "status byte 0xF8 is not allowed in a MIDI file"},
      {"meta event past the track's end", format0(Bytes{0x00, 0xFF, 0x01, 0x10, 'x'}),
       "a meta event longer than the rest of its track"},
      {"SysEx past the track's end", format0(Bytes{0x00, 0xF0, 0x10, 0x01}),
       "a system exclusive event longer than the rest of its track"},
      {"fault in the second track", header(1, 2, 96) + track(kEndOfTrack) + track(Bytes{0x00, 0x90, 60, 200}),
       "track 2, byte 37: a data byte above 127"},
  };
}

TEST(MidiFileTest, RefusesMalformedFilesWithReasonAndPlace) {
  for (const MalformedCase& row : malformedCases()) {
    SCOPED_TRACE(row.name);
    MidiFile file;
    // No format the reader accepts, so a 7 afterwards shows that the header's format was not
    // stored, even in rows where the fault comes long after the header.
    file.format = 7;  // must survive a refusal
    std::string error;
    // The first row passes a size of 0, for which data() may be null.
    EXPECT_FALSE(readMidiFile(row.file.data(), row.file.size(), file, error));
    EXPECT_NE(error.find(row.error), std::string::npos) << "message: " << error;
    EXPECT_EQ(file.format, 7);
    EXPECT_TRUE(file.notes.events.empty());
  }
}

// The fixture's tempo map switches from 120 to 90 beats per minute at beat 4
// while the melody plays across it.
TEST(MidiFileTest, ReadsTheFormat1Fixture) {
  const char* source = std::getenv("PENDULA_SOURCE_DIR");
  // Has to come before the path is built, since making a std::string from a null pointer is
  // undefined.
  ASSERT_NE(source, nullptr);
  // Binary mode keeps the bytes as they are; text mode may translate line endings on some
  // platforms.
  std::ifstream stream(std::string(source) + "/tests/data/midi/phrase_format1.mid", std::ios::binary);
  // The extra parentheses around the first iterator matter: without them the line would declare a
  // function called bytes.
  const Bytes bytes((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
  // A file that could not be opened yields no bytes, so a wrong directory fails here and not as a
  // parse error.
  ASSERT_FALSE(bytes.empty());

  MidiFile file;
  std::string error;
  ASSERT_TRUE(readMidiFile(bytes.data(), bytes.size(), file, error)) << error;
  EXPECT_EQ(file.format, 1);
  EXPECT_EQ(file.trackCount, 2);
  // Holds the note-ons only, in the reader's order; the note-offs are covered by the total count
  // at the end.
  std::vector<std::pair<double, int>> onsets;
  for (const NoteEvent& event : file.notes.events)
    if (event.kind == On) onsets.emplace_back(event.seconds, event.pitch);
  // 60 / 90 rounded to whole microseconds, the unit in which a MIDI file stores its tempo. An
  // exact 2.0 / 3 would be off by about 3.3e-7, far more than the tolerance of 1e-9.
  const double beatAt90 = 0.666667;
  // Beats last 0.5 s up to beat 4, so 1.0 is beat 2 and the tempo changes at 2.0 s. The last note,
  // on beat 5, is the only onset timed by the new tempo. The comparison by index also fixes the
  // order of the three notes at 0.0.
  const std::vector<std::pair<double, int>> expected = {
      {0.0, 60}, {0.0, 64}, {0.0, 67}, {1.0, 64}, {1.5, 65}, {2.0, 67}, {2.0 + beatAt90, 72}};
  ASSERT_EQ(onsets.size(), expected.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_NEAR(onsets[i].first, expected[i].first, 1e-9) << "note " << i;
    EXPECT_EQ(onsets[i].second, expected[i].second) << "note " << i;
  }
  // Four beats at the new tempo after the change: 2.0 + 2.666668 = 4.666668 s.
  EXPECT_NEAR(file.notes.endSeconds, 2.0 + 4 * beatAt90, 1e-9);
  // Seven note-ons and a note-off for each.
  EXPECT_EQ(file.notes.events.size(), 14u);
}

}  // namespace
