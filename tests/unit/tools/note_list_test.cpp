// Inline note lists: pitches by number and name, times, velocities, and the
// faults named by note and field.
#include "tools/render/note_list.h"

#include <gtest/gtest.h>

using pendula::render::NoteEventKind;
using pendula::render::NoteSequence;
using pendula::render::parseNoteList;
using pendula::render::parsePitch;

namespace {

// Rows follow 12 × (octave + 1) plus the semitone, with C4 as 60: A4 is 60 + 9 = 69, F#3 is 48 + 6
// = 54, Bb2 is 36 + 10 = 46. The edges are meant to bite: G9 is 127 and passes, G#9 would be 128,
// and Cb-1 falls one below C-1 to -1, so both are refused.
TEST(NoteListTest, PitchNamesAndNumbers) {
  const struct {
    const char* text;
    int pitch;  // -1: refused
  } rows[] = {{"60", 60},  {"0", 0},     {"127", 127}, {"128", -1}, {"-1", -1},  {"C4", 60},  {"c4", 60},
              {"A4", 69},  {"F#3", 54},  {"Bb2", 46},  {"C-1", 0},  {"G9", 127}, {"G#9", -1}, {"Cb-1", -1},
              {"H4", -1},  {"C", -1},    {"C#", -1},   {"C4x", -1}, {"", -1},    {"4.5", -1}};
  for (const auto& row : rows) {
    int pitch = -1;
    const bool ok = parsePitch(row.text, pitch);
    EXPECT_EQ(ok, row.pitch >= 0) << row.text;
    // The pitch is compared only after an acceptance, so the test leaves open what a refusal does
    // to the output argument.
    if (ok) {
      EXPECT_EQ(pitch, row.pitch) << row.text;
    }
  }
}

TEST(NoteListTest, NotesBecomeOrderedEvents) {
  NoteSequence notes;
  std::string error;
  // The list mixes both separators, stray blanks and a closing newline, and puts the later E4
  // first, so the events must come out sorted by time and not in list order.
  ASSERT_TRUE(parseNoteList(" E4:0.5:1:127; C4:0:0.5 ,C4:0.5:0.25\n", notes, error)) << error;
  // Three events share 0.5 s. The Off of the first C4 has to precede the On of the second, or the
  // release would end the repeated note at once. The two Ons keep their list order, 64 before 60.
  const struct {
    double seconds;
    NoteEventKind kind;
    int pitch;
  } expected[] = {{0.0, NoteEventKind::On, 60},  {0.5, NoteEventKind::Off, 60}, {0.5, NoteEventKind::On, 64},
                  {0.5, NoteEventKind::On, 60},  {0.75, NoteEventKind::Off, 60}, {1.5, NoteEventKind::Off, 64}};
  // This must stop the test on a mismatch, since the loop and the checks after it index the
  // events.
  ASSERT_EQ(notes.events.size(), std::size(expected));
  for (size_t i = 0; i < std::size(expected); ++i) {
    EXPECT_DOUBLE_EQ(notes.events[i].seconds, expected[i].seconds) << i;
    EXPECT_EQ(notes.events[i].kind, expected[i].kind) << i;
    EXPECT_EQ(notes.events[i].pitch, expected[i].pitch) << i;
  }
  EXPECT_FLOAT_EQ(notes.events[2].velocity, 1.0f);
  EXPECT_FLOAT_EQ(notes.events[0].velocity, 100.0f / 127.0f);  // the default
  // The end is the latest release, E4's 0.5 + 1 = 1.5 s, although C4 is the last note in the list.
  EXPECT_DOUBLE_EQ(notes.endSeconds, 1.5);
}

TEST(NoteListTest, FaultsNameTheNoteAndField) {
  const struct {
    const char* text;
    const char* error;
  } rows[] = {
      {"", "the note list holds no note"},
      {" , ;", "the note list holds no note"},
      {"C4:0", "note 1 (\"C4:0\"): expected PITCH:START:LENGTH[:VELOCITY]"},
      {"C4:0:1:100:1", "expected PITCH:START:LENGTH[:VELOCITY]"},
      {"C4:0:1,X4:0:1", "note 2 (\"X4:0:1\"): \"X4\" is no pitch"},
      {"C4:-1:1", "the start must be a number of seconds, 0 or more"},
      {"C4::1", "the start must be a number of seconds, 0 or more"},
      {"C4:0:0", "the length must be a number of seconds above 0"},
      {"C4:0:1s", "the length must be a number of seconds above 0"},
      {"C4:0:inf", "the length must be a number of seconds above 0"},
      {"C4:0:1:0", "the velocity must be a whole number from 1 to 127"},
      {"C4:0:1:128", "the velocity must be a whole number from 1 to 127"},
  };
  for (const auto& row : rows) {
    NoteSequence notes;
    notes.endSeconds = 9.0;  // must survive a refusal
    std::string error;
    EXPECT_FALSE(parseNoteList(row.text, notes, error)) << row.text;
    // Rows are matched as substrings, so most give just the field's message, while the ones with a
    // prefix also pin the note number, counted from 1, and the quoted text.
    EXPECT_NE(error.find(row.error), std::string::npos) << row.text << ": " << error;
    EXPECT_EQ(notes.endSeconds, 9.0);
  }
}

}  // namespace
