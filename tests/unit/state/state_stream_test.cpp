// Reading and writing the component state through a host stream, including
// streams that fail, stop short or claim more than they were asked for.
#include "state/state_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace Steinberg;

namespace lirex {
namespace {

// A stream over a text that hands out at most `piece` bytes a read, may fail
// its n-th read, may report more bytes than were asked for, and may take
// fewer bytes than it is given.
class ScriptedStream : public IBStream {
 public:
  explicit ScriptedStream(std::string text) : text_(std::move(text)) { FUNKNOWN_CTOR }
  virtual ~ScriptedStream() { FUNKNOWN_DTOR }
  DECLARE_FUNKNOWN_METHODS

  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) SMTG_OVERRIDE {
    requests.push_back(numBytes);
    if (static_cast<int>(requests.size()) == failingRead) return kResultFalse;
    const size_t count = std::min({static_cast<size_t>(numBytes), static_cast<size_t>(piece), text_.size() - at_});
    std::memcpy(buffer, text_.data() + at_, count);
    at_ += count;
    if (numBytesRead) *numBytesRead = static_cast<int32>(count) + overstatement;
    return kResultOk;
  }
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) SMTG_OVERRIDE {
    ++writes;
    const int32 taken = std::min(numBytes, writeLimit);
    written.append(static_cast<const char*>(buffer), static_cast<size_t>(taken));
    if (numBytesWritten && reportsWritten) *numBytesWritten = taken;
    return kResultOk;
  }
  tresult PLUGIN_API seek(int64, int32, int64*) SMTG_OVERRIDE { return kNotImplemented; }
  tresult PLUGIN_API tell(int64*) SMTG_OVERRIDE { return kNotImplemented; }

  int32 piece = 1 << 30;
  int failingRead = 0;  // 1-based; 0 = none
  int32 overstatement = 0;
  int32 writeLimit = 1 << 30;
  bool reportsWritten = true;
  std::vector<int32> requests;
  std::string written;
  int writes = 0;

 private:
  std::string text_;
  size_t at_ = 0;
};
IMPLEMENT_FUNKNOWN_METHODS(ScriptedStream, IBStream, IBStream::iid)

std::string patterned(size_t size) {
  std::string text(size, ' ');
  for (size_t i = 0; i < size; ++i) text[i] = static_cast<char>('a' + i % 26);
  return text;
}

TEST(StateStream, ReadsToTheEndInPiecesOf4096) {
  const struct {
    const char* name;
    size_t size;
    int32 piece;
    int failingRead;
    size_t expectedBytes;
    size_t expectedReads;
  } cases[] = {
      {"empty", 0, 1 << 30, 0, 0, 1},
      {"shorter than a piece", 100, 1 << 30, 0, 100, 1},
      {"exactly one piece", 4096, 1 << 30, 0, 4096, 2},
      {"several pieces", 3 * 4096 + 5, 1 << 30, 0, 3 * 4096 + 5, 4},
      {"stream gives less than asked: the end", 10000, 1000, 0, 1000, 1},
      {"second read fails", 10000, 1 << 30, 2, 4096, 2},
  };
  for (const auto& c : cases) {
    auto* stream = new ScriptedStream(patterned(c.size));
    stream->piece = c.piece;
    stream->failingRead = c.failingRead;
    const std::optional<std::string> bytes = readStateStream(*stream);
    EXPECT_EQ(bytes, patterned(c.size).substr(0, c.expectedBytes)) << c.name;
    EXPECT_EQ(stream->requests.size(), c.expectedReads) << c.name;
    for (int32 requested : stream->requests) EXPECT_EQ(requested, 4096) << c.name;
    stream->release();
  }
}

TEST(StateStream, StreamClaimingMoreThanAskedForEndsTheRead) {
  auto* stream = new ScriptedStream(patterned(3 * 4096));
  stream->overstatement = 4096;  // claims 8192 bytes into a 4096-byte piece
  EXPECT_EQ(readStateStream(*stream), "");
  stream->release();
}

// A stream of any length that produces its bytes as they are read: a
// document padded with spaces to `size` bytes.
class PaddedDocumentStream : public IBStream {
 public:
  PaddedDocumentStream(std::string document, uint64_t size) : document_(std::move(document)), size_(size) {
    FUNKNOWN_CTOR
  }
  virtual ~PaddedDocumentStream() { FUNKNOWN_DTOR }
  DECLARE_FUNKNOWN_METHODS

  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) SMTG_OVERRIDE {
    auto* out = static_cast<char*>(buffer);
    int32 count = 0;
    for (; count < numBytes && at < size_; ++count, ++at) out[count] = at < document_.size() ? document_[at] : ' ';
    if (numBytesRead) *numBytesRead = count;
    return kResultOk;
  }
  tresult PLUGIN_API write(void*, int32, int32*) SMTG_OVERRIDE { return kResultFalse; }
  tresult PLUGIN_API seek(int64, int32, int64*) SMTG_OVERRIDE { return kNotImplemented; }
  tresult PLUGIN_API tell(int64*) SMTG_OVERRIDE { return kNotImplemented; }

  uint64_t at = 0;

 private:
  std::string document_;
  uint64_t size_;
};
IMPLEMENT_FUNKNOWN_METHODS(PaddedDocumentStream, IBStream, IBStream::iid)

TEST(StateStream, StreamsBeyondTheLimitAreRefusedWithoutReadingThemWhole) {
  const struct {
    uint64_t size;
    bool accepted;
  } cases[] = {
      {kMaxStateStreamBytes, true},
      {kMaxStateStreamBytes + 1, false},
      {uint64_t{1} << 40, false},  // a terabyte: refused after the limit's worth
  };
  for (const auto& c : cases) {
    auto* stream = new PaddedDocumentStream("{}", c.size);
    const std::optional<std::string> bytes = readStateStream(*stream);
    EXPECT_EQ(bytes.has_value(), c.accepted) << c.size;
    EXPECT_EQ(bytes ? bytes->size() : 0, c.accepted ? c.size : 0);
    EXPECT_LE(stream->at, kMaxStateStreamBytes + 4096) << c.size;
    stream->release();
  }
}

TEST(StateStream, WritesTheTextWithOneCall) {
  const std::string text = patterned(10000);
  auto* whole = new ScriptedStream("");
  EXPECT_EQ(writeStateStream(*whole, text), kResultOk);
  EXPECT_EQ(whole->written, text);
  EXPECT_EQ(whole->writes, 1);
  whole->release();

  auto* silent = new ScriptedStream("");  // does not say how much it took
  silent->reportsWritten = false;
  EXPECT_EQ(writeStateStream(*silent, text), kResultOk);
  silent->release();

  auto* full = new ScriptedStream("");  // a full disk: the project would be cut short
  full->writeLimit = 4096;
  EXPECT_EQ(writeStateStream(*full, text), kResultFalse);
  full->release();
}

}  // namespace
}  // namespace lirex
