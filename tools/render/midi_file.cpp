/*
 * Turns the bytes of a standard MIDI file into notes timed in seconds. The header is checked
 * first, then each track chunk is parsed into notes and tempo changes that still count in ticks. A
 * tempo change in one track can affect notes in another, so the changes are pooled and the clock
 * is built after the last track has been read. The merge then converts, sorts and closes the
 * notes. Error offsets count from the start of the file, and the result is written only after
 * every check has passed.
 */
#include "tools/render/midi_file.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <vector>

namespace pendula::render {

namespace {

constexpr size_t kChunkHeaderBytes = 8;
constexpr uint32_t kMinHeaderLength = 6;
constexpr int kVlqMaxBytes = 4;
constexpr uint32_t kDefaultMicrosPerQuarter = 500000;  // 120 beats per minute
constexpr double kMicrosPerSecond = 1e6;
constexpr int kChannels = 16;
constexpr int kPitches = 128;
constexpr float kMaxVelocity = 127.0f;

constexpr uint8_t kMetaEvent = 0xFF;
constexpr uint8_t kSysExStart = 0xF0;
constexpr uint8_t kSysExContinuation = 0xF7;
constexpr uint8_t kMetaEndOfTrack = 0x2F;
constexpr uint8_t kMetaTempo = 0x51;
constexpr uint32_t kTempoLength = 3;
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kChannelPressure = 0xD0;

std::string at(size_t offset, const std::string& what) { return "byte " + std::to_string(offset) + ": " + what; }

// Big-endian reads and variable-length quantities over one byte range,
// recording where a read failed.
class ByteCursor {
 public:
  // begin and end are offsets into the whole file image, so position() can go straight into an
  // error message. begin must not exceed end, since remaining() subtracts unsigned values.
  ByteCursor(const uint8_t* data, size_t begin, size_t end) : data(data), pos(begin), end(end) {}

  size_t position() const { return pos; }
  size_t remaining() const { return end - pos; }
  bool atEnd() const { return pos >= end; }

  bool byte(uint8_t& value) {
    if (pos >= end) return false;
    value = data[pos++];
    return true;
  }
  bool peek(uint8_t& value) const {
    if (pos >= end) return false;
    value = data[pos];
    return true;
  }
  bool bigEndian(int bytes, uint32_t& value) {
    if (remaining() < static_cast<size_t>(bytes)) return false;
    value = 0;
    // The length was checked first, so a failed read consumes nothing. The bytes 07 A1 20 become
    // 0x07A120, or 500000.
    for (int i = 0; i < bytes; ++i) value = (value << 8) | data[pos++];
    return true;
  }
  // false with tooLong set when a fifth byte would be needed.
  bool variableLength(uint32_t& value, bool& tooLong) {
    value = 0;
    tooLong = false;
    for (int i = 0; i < kVlqMaxBytes; ++i) {
      uint8_t b = 0;
      // tooLong is still false here, which lets callers tell data that ran out from a number that
      // is too long.
      if (!byte(b)) return false;
      // Each byte adds seven bits, high part first: 81 48 gives 1, then 1 * 128 + 72 = 200.
      value = (value << 7) | (b & 0x7F);
      if (!(b & 0x80)) return true;
    }
    tooLong = true;
    return false;
  }
  bool skip(size_t bytes) {
    if (remaining() < bytes) return false;
    pos += bytes;
    return true;
  }
  bool tag(const char (&expected)[5]) const {
    return remaining() >= 4 && std::equal(expected, expected + 4, data + pos);
  }

 private:
  const uint8_t* data;
  size_t pos;
  size_t end;
};

struct TickNote {
  uint64_t tick;
  NoteEventKind kind;
  uint8_t channel;
  uint8_t pitch;
  float velocity;
};

struct TempoChange {
  uint64_t tick;
  uint32_t microsPerQuarter;
};

struct TrackContent {
  std::vector<TickNote> notes;
  std::vector<TempoChange> tempos;
  uint64_t endTick = 0;
};

// Converts ticks to seconds by the file's division: musical (ticks per
// quarter note, with the tempo map) or SMPTE (ticks per frame, fixed time).
class TickClock {
 public:
  static TickClock musical(uint32_t ticksPerQuarter, std::vector<TempoChange> tempos) {
    TickClock clock;
    clock.ticksPerQuarter = ticksPerQuarter;
    // Changes arrive track by track, so they need sorting. A stable sort keeps file order within a
    // tick, which the overwrite below depends on.
    std::stable_sort(tempos.begin(), tempos.end(),
                     [](const TempoChange& a, const TempoChange& b) { return a.tick < b.tick; });
    // A segment from tick 0 guarantees that seconds() finds one for any tick. A change at tick 0
    // overwrites its tempo.
    clock.segments.push_back({0, 0.0, kDefaultMicrosPerQuarter});
    for (const TempoChange& change : tempos) {
      Segment& last = clock.segments.back();
      // Of several changes at one tick the last one in the file holds.
      if (change.tick == last.startTick) {
        last.microsPerQuarter = change.microsPerQuarter;
        continue;
      }
      // With 480 ticks per quarter, a change at tick 960 to 250000 starts at 960 * 500000 / (480 *
      // 1000000) = 1 second, and tick 1440 then falls at 1.25. The segment is built before
      // push_back, which may move the vector and leave last dangling.
      const Segment next{change.tick, last.startSeconds + clock.span(last, change.tick), change.microsPerQuarter};
      clock.segments.push_back(next);
    }
    return clock;
  }
  static TickClock smpte(double ticksPerSecond) {
    TickClock clock;
    clock.smpteTicksPerSecond = ticksPerSecond;
    return clock;
  }

  double seconds(uint64_t tick) const {
    // An SMPTE clock has no segments, so it must return before the lookup.
    if (smpteTicksPerSecond > 0.0) return static_cast<double>(tick) / smpteTicksPerSecond;
    // Finds the first segment that starts after the tick; the one before it applies. A tick right
    // on a change thus belongs to the new tempo, at zero distance from its start.
    auto next = std::upper_bound(segments.begin(), segments.end(), tick,
                                 [](uint64_t t, const Segment& s) { return t < s.startTick; });
    const Segment& segment = *(next - 1);
    return segment.startSeconds + span(segment, tick);
  }

 private:
  struct Segment {
    uint64_t startTick;
    double startSeconds;
    uint32_t microsPerQuarter;
  };
  // The tick must not lie before the segment's start, as the subtraction is unsigned.
  double span(const Segment& segment, uint64_t tick) const {
    return static_cast<double>(tick - segment.startTick) * segment.microsPerQuarter /
           (static_cast<double>(ticksPerQuarter) * kMicrosPerSecond);
  }

  uint32_t ticksPerQuarter = 1;
  double smpteTicksPerSecond = 0.0;
  std::vector<Segment> segments;
};

bool smpteTicksPerSecond(uint32_t division, double& ticksPerSecond, std::string& reason) {
  // The high byte holds the negated frame rate as a signed number. For 0xE728 it is 0xE7, or -25,
  // and the low byte is 40, which gives 25 * 40 = 1000 ticks per second.
  const int framesCode = -static_cast<int8_t>(division >> 8);
  const uint32_t ticksPerFrame = division & 0xFF;
  double framesPerSecond = 0.0;
  switch (framesCode) {
    case 24:
    case 25:
    case 30:
      framesPerSecond = framesCode;
      break;
    case 29:  // 30 drop-frame: 29.97 frames per second
      framesPerSecond = 30000.0 / 1001.0;
      break;
    default:
      reason = "an SMPTE division of " + std::to_string(framesCode) + " frames per second (24, 25, 29 or 30 expected)";
      return false;
  }
  if (ticksPerFrame == 0) {
    reason = "an SMPTE division of 0 ticks per frame";
    return false;
  }
  ticksPerSecond = framesPerSecond * ticksPerFrame;
  return true;
}

// Data bytes that follow a channel status byte.
int channelDataBytes(uint8_t status) {
  const uint8_t type = status & 0xF0;
  return type == kProgramChange || type == kChannelPressure ? 1 : 2;
}

// Walks the events of one track chunk. Each track needs its own instance, since the cursor and the
// running status carry over from event to event.
class TrackParser {
 public:
  TrackParser(const uint8_t* data, size_t begin, size_t end, int trackNumber)
      : cursor(data, begin, end), trackNumber(trackNumber) {}

  bool parse(TrackContent& track, std::string& error) {
    uint64_t tick = 0;
    while (!cursor.atEnd()) {
      uint32_t delta = 0;
      bool tooLong = false;
      const size_t eventStart = cursor.position();
      if (!cursor.variableLength(delta, tooLong))
        return fail(error, eventStart, tooLong ? "a delta time longer than four bytes" : "the track ends inside a delta time");
      // Delta times count from the previous event, so ignored events must add theirs too, or later
      // notes would come early.
      tick += delta;
      bool endOfTrack = false;
      if (!parseEvent(tick, track, endOfTrack, error)) return false;
      if (endOfTrack) break;
    }
    // A missing end-of-track marker is common in files from the wild; the
    // chunk's end serves as well.
    track.endTick = tick;
    return true;
  }

 private:
  bool fail(std::string& error, size_t offset, const std::string& what) {
    error = "track " + std::to_string(trackNumber) + ", " + at(offset, what);
    return false;
  }

  bool parseEvent(uint64_t tick, TrackContent& track, bool& endOfTrack, std::string& error) {
    const size_t statusAt = cursor.position();
    uint8_t first = 0;
    // The byte is only peeked at, because under running status it is already the first data byte
    // and must stay for the loop below.
    if (!cursor.peek(first)) return fail(error, statusAt, "the track ends before an event");
    uint8_t status = runningStatus;
    if (first & 0x80) {
      cursor.byte(status);
    } else if (!runningStatus) {
      return fail(error, statusAt, "a data byte without an earlier status byte (running status)");
    }
    // These branches return before runningStatus is stored, so it holds either 0 or a channel
    // status from 0x80 to 0xEF.
    if (status == kMetaEvent) return parseMeta(tick, track, endOfTrack, error, statusAt);
    if (status == kSysExStart || status == kSysExContinuation) return parseSysEx(error, statusAt);
    if (status >= kSysExStart) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X", status);
      return fail(error, statusAt, std::string("status byte ") + hex + " is not allowed in a MIDI file");
    }
    runningStatus = status;
    std::array<uint8_t, 2> bytes{};
    for (int i = 0; i < channelDataBytes(status); ++i) {
      const size_t dataAt = cursor.position();
      if (!cursor.byte(bytes[static_cast<size_t>(i)])) return fail(error, dataAt, "the track ends inside an event");
      if (bytes[static_cast<size_t>(i)] & 0x80) return fail(error, dataAt, "a data byte above 127");
    }
    const uint8_t type = status & 0xF0;
    const uint8_t channel = status & 0x0F;
    // A note-on with velocity 0 counts as a note-off: 90 3C 40 starts pitch 60 at 64 / 127, about
    // 0.5, and 90 3C 00 releases it. Other channel events match neither branch; their bytes were
    // read just to reach the next event.
    if (type == kNoteOn && bytes[1] > 0) {
      track.notes.push_back({tick, NoteEventKind::On, channel, bytes[0], bytes[1] / kMaxVelocity});
    } else if (type == kNoteOn || type == kNoteOff) {
      track.notes.push_back({tick, NoteEventKind::Off, channel, bytes[0], 0.0f});
    }
    return true;
  }

  bool parseMeta(uint64_t tick, TrackContent& track, bool& endOfTrack, std::string& error, size_t statusAt) {
    // Meta events cancel running status, so the next channel event needs its own status byte.
    runningStatus = 0;
    uint8_t type = 0;
    uint32_t length = 0;
    bool tooLong = false;
    if (!cursor.byte(type) || !cursor.variableLength(length, tooLong))
      return fail(error, statusAt, tooLong ? "a meta event length longer than four bytes" : "the track ends inside a meta event");
    const size_t dataAt = cursor.position();
    // With this check done, the reads and skips below cannot run out of data, so their results are
    // not tested.
    if (cursor.remaining() < length) return fail(error, statusAt, "a meta event longer than the rest of its track");
    if (type == kMetaTempo) {
      uint32_t micros = 0;
      if (length != kTempoLength) return fail(error, statusAt, "a tempo event of " + std::to_string(length) + " bytes (3 expected)");
      cursor.bigEndian(kTempoLength, micros);
      // A zero tempo would give ticks no duration and pile the following events onto one instant.
      if (micros == 0) return fail(error, dataAt, "a tempo of 0 microseconds per quarter note");
      track.tempos.push_back({tick, micros});
      return true;
    }
    cursor.skip(length);
    endOfTrack = type == kMetaEndOfTrack;
    return true;
  }

  bool parseSysEx(std::string& error, size_t statusAt) {
    runningStatus = 0;
    uint32_t length = 0;
    bool tooLong = false;
    if (!cursor.variableLength(length, tooLong))
      return fail(error, statusAt, tooLong ? "a system exclusive length longer than four bytes" : "the track ends inside a system exclusive event");
    if (!cursor.skip(length)) return fail(error, statusAt, "a system exclusive event longer than the rest of its track");
    return true;
  }

  ByteCursor cursor;
  int trackNumber;
  uint8_t runningStatus = 0;
};

// Turns the tracks' notes into one time-ordered sequence and releases the
// notes still sounding at the end.
NoteSequence mergeTracks(const std::vector<TrackContent>& tracks, const TickClock& clock) {
  NoteSequence sequence;
  uint64_t endTick = 0;
  for (const TrackContent& track : tracks) {
    endTick = std::max(endTick, track.endTick);
    for (const TickNote& note : track.notes)
      sequence.events.push_back({clock.seconds(note.tick), note.kind, note.channel, note.pitch, note.velocity});
  }
  sortNoteEvents(sequence.events);
  sequence.endSeconds = clock.seconds(endTick);

  std::vector<bool> sounding(kChannels * kPitches, false);
  // The last event of each channel and pitch decides, so overlapping note-ons of one pitch get a
  // single release. The index is channel * 128 + pitch, for example 9 * 128 + 36 = 1188; the
  // parser keeps both within range.
  for (const NoteEvent& event : sequence.events)
    sounding[static_cast<size_t>(event.channel * kPitches + event.pitch)] = event.kind == NoteEventKind::On;
  // The releases are appended without another sort. No event is later than the end, and a note
  // that starts exactly there needs its release after it, whereas sorting would put the release
  // first.
  for (int channel = 0; channel < kChannels; ++channel)
    for (int pitch = 0; pitch < kPitches; ++pitch)
      if (sounding[static_cast<size_t>(channel * kPitches + pitch)])
        sequence.events.push_back({sequence.endSeconds, NoteEventKind::Off, static_cast<uint8_t>(channel),
                                   static_cast<uint8_t>(pitch), 0.0f});
  return sequence;
}

}  // namespace

bool readMidiFile(const uint8_t* data, size_t size, MidiFile& out, std::string& error) {
  ByteCursor file(data, 0, size);
  uint32_t headerLength = 0;
  uint32_t format = 0;
  uint32_t declaredTracks = 0;
  uint32_t division = 0;
  if (!file.tag("MThd")) {
    error = at(0, "no MIDI file header (\"MThd\")");
    return false;
  }
  file.skip(4);
  if (!file.bigEndian(4, headerLength) || headerLength < kMinHeaderLength) {
    error = at(4, "a header chunk shorter than 6 bytes");
    return false;
  }
  if (file.remaining() < headerLength) {
    error = at(4, "a header chunk of " + std::to_string(headerLength) + " bytes with only " +
                      std::to_string(file.remaining()) + " left in the file");
    return false;
  }
  // A header may be longer than the six bytes used here; headerEnd serves to skip the rest. The
  // three reads cannot fail, as the length checks above cover them.
  const size_t headerEnd = file.position() + headerLength;
  file.bigEndian(2, format);
  file.bigEndian(2, declaredTracks);
  file.bigEndian(2, division);
  file.skip(headerEnd - file.position());
  if (format > 1) {
    error = at(8, "format " + std::to_string(format) +
                      (format == 2 ? " (independent sequences) is not supported" : " is not a MIDI file format"));
    return false;
  }
  if (declaredTracks == 0 || (format == 0 && declaredTracks != 1)) {
    error = at(10, "format " + std::to_string(format) + " with " + std::to_string(declaredTracks) + " tracks");
    return false;
  }
  double ticksPerSecond = 0.0;
  // The top bit marks an SMPTE division. Otherwise the value is ticks per quarter note, and
  // ticksPerSecond stays 0, which picks the musical clock further down.
  if (division & 0x8000) {
    std::string reason;
    if (!smpteTicksPerSecond(division, ticksPerSecond, reason)) {
      error = at(12, reason);
      return false;
    }
  } else if (division == 0) {
    error = at(12, "a division of 0 ticks per quarter note");
    return false;
  }

  std::vector<TrackContent> tracks;
  std::vector<TempoChange> tempos;
  // Only track chunks count towards the total, so other kinds may lie between them. Whatever
  // follows the last declared track is not read.
  while (tracks.size() < declaredTracks) {
    const size_t chunkAt = file.position();
    uint32_t length = 0;
    if (file.remaining() < kChunkHeaderBytes) {
      error = at(chunkAt, "the header declares " + std::to_string(declaredTracks) + " tracks, the file holds " +
                              std::to_string(tracks.size()));
      return false;
    }
    const bool isTrack = file.tag("MTrk");
    file.skip(4);
    file.bigEndian(4, length);
    if (file.remaining() < length) {
      error = at(chunkAt, "a chunk of " + std::to_string(length) + " bytes with only " +
                              std::to_string(file.remaining()) + " left in the file");
      return false;
    }
    const size_t begin = file.position();
    // The cursor passes the whole chunk before parsing, so the next chunk is found by the declared
    // length, wherever the track's events stop.
    file.skip(length);
    if (!isTrack) continue;  // chunks of unknown kinds are to be skipped
    TrackContent track;
    if (!TrackParser(data, begin, begin + length, static_cast<int>(tracks.size()) + 1).parse(track, error))
      return false;
    // File order is kept here, so among changes at one tick the later track wins.
    tempos.insert(tempos.end(), track.tempos.begin(), track.tempos.end());
    tracks.push_back(std::move(track));
  }

  const TickClock clock =
      ticksPerSecond > 0.0 ? TickClock::smpte(ticksPerSecond) : TickClock::musical(division, std::move(tempos));
  out.format = static_cast<int>(format);
  out.trackCount = static_cast<int>(declaredTracks);
  out.notes = mergeTracks(tracks, clock);
  return true;
}

}  // namespace pendula::render
