// The framing between the plug-in and its web view helper: frames survive
// arriving in any pieces, and a peer announcing an oversized frame breaks the
// stream instead of making the reader buffer without end.
#include "editor/view_channel.h"

#include <gtest/gtest.h>

namespace lirex {
namespace {

// Covers both ends of the framed stream: the writer adds frames to a string, and the reader takes
// bytes in pieces and hands out a frame once it is complete. Bytes go in through append, and next
// is then called until it returns nothing, because one piece may complete several frames. A length
// over the limit is refused by the writer and puts the reader into a broken state that it does not
// leave. The size texts are tested on their own.
TEST(ViewChannel, FramesArriveWholeFromAnyPieces) {
  std::string stream;
  ASSERT_TRUE(appendViewFrame(stream, ViewFrameKind::Deliver, "{\"type\":\"lirex.hello\"}"));
  ASSERT_TRUE(appendViewFrame(stream, ViewFrameKind::Quit, ""));
  // The explicit length keeps the zero byte in the payload; a plain literal would stop at 'a'.
  ASSERT_TRUE(appendViewFrame(stream, ViewFrameKind::PageMessage, std::string("a\0b", 3)));
  // One-byte pieces split headers and payloads everywhere, while the last size delivers all three
  // frames in a single append. A fresh reader for each size keeps the runs independent.
  for (size_t piece : {size_t{1}, size_t{3}, size_t{7}, stream.size()}) {
    ViewFrameReader reader;
    std::vector<ViewFrame> frames;
    for (size_t at = 0; at < stream.size(); at += piece) {
      // The last piece may be shorter than the others, so its length is limited to what is left.
      reader.append(stream.data() + at, std::min(piece, stream.size() - at));
      while (std::optional<ViewFrame> frame = reader.next()) frames.push_back(*frame);
    }
    // Stops here on a wrong count, because the lines below index all three frames.
    ASSERT_EQ(frames.size(), 3u) << "pieces of " << piece;
    EXPECT_EQ(frames[0].kind, ViewFrameKind::Deliver);
    EXPECT_EQ(frames[0].payload, "{\"type\":\"lirex.hello\"}");
    EXPECT_EQ(frames[1].kind, ViewFrameKind::Quit);
    EXPECT_EQ(frames[1].payload, "");
    EXPECT_EQ(frames[2].payload, std::string("a\0b", 3));
    EXPECT_FALSE(reader.broken());
  }
}

TEST(ViewChannel, OversizedFramesAreRefusedAtBothEnds) {
  std::string out;
  // One byte over the limit is refused before anything is written, so the stream does not end in
  // half a frame.
  EXPECT_FALSE(appendViewFrame(out, ViewFrameKind::Deliver, std::string(kMaxViewFramePayload + 1, 'x')));
  EXPECT_TRUE(out.empty());

  ViewFrameReader reader;
  // Four length bytes and a kind byte, with no payload behind them. The header alone must break
  // the stream, before any of the announced bytes are collected.
  const unsigned char header[] = {0xFF, 0xFF, 0xFF, 0x7F, 'm'};
  reader.append(reinterpret_cast<const char*>(header), sizeof header);
  EXPECT_FALSE(reader.next());
  EXPECT_TRUE(reader.broken());
  std::string valid;
  appendViewFrame(valid, ViewFrameKind::PageMessage, "{}");
  // After a refused length there is no telling where the next frame starts, so even a well-formed
  // frame is not read.
  reader.append(valid.data(), valid.size());
  EXPECT_FALSE(reader.next()) << "a broken stream stays broken";
}

TEST(ViewChannel, SizeTexts) {
  struct Row {
    const char* text;
    bool valid;
    int32_t width;
    int32_t height;
  };
  // The format is strict: two numbers with exactly one space between them and nothing after them.
  // Zero, a minus sign and 70000 are refused, while 1 and 65535 pass.
  const Row rows[] = {{"720 560", true, 720, 560}, {"1 65535", true, 1, 65535}, {"0 560", false, 0, 0},
                      {"720 -1", false, 0, 0},     {"720", false, 0, 0},        {"720 560 ", false, 0, 0},
                      {"720  560", false, 0, 0},   {"70000 5", false, 0, 0},    {"", false, 0, 0}};
  for (const Row& row : rows) {
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(parseViewSizeText(row.text, width, height), row.valid) << row.text;
    // The outputs are compared for valid texts alone; what a refused text leaves in them is not
    // tested.
    if (row.valid) {
      EXPECT_EQ(width, row.width);
      EXPECT_EQ(height, row.height);
    }
  }
  int32_t width = 0;
  int32_t height = 0;
  // The writer's text must be accepted by the parser, so the two have to change together.
  EXPECT_TRUE(parseViewSizeText(viewSizeText(1400, 1000), width, height));
  EXPECT_EQ(width, 1400);
}

}  // namespace
}  // namespace lirex
