/*
 * Runs the path, file-reading and digest helpers of the bank code against tables of inputs. Text
 * checks come first (joining paths, refusing ones that climb out), then checks on real files:
 * whole reads under a limit, and links that lead out of a folder. The tests share no state; those
 * needing files build their own temporary folder. The digest test stands apart and touches no
 * disk.
 */
#include "banks/pack_files.h"
#include "banks/sha256.h"

#include "tests/unit/banks/temp_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>

namespace lirex {
namespace {

// An absolute second part replaces the base altogether, so joining does not confine a path; that
// is left to pathIsContained and fileLeavesFolder.
TEST(PackFiles, JoinPath) {
  const struct {
    const char* base;
    const char* relative;
    const char* joined;
  } cases[] = {
      {"/packs/a", "", "/packs/a"},
      {"/packs/a", "/abs.wav", "/abs.wav"},
      {"", "x.wav", "x.wav"},
      {"/packs/a/", "x.wav", "/packs/a/x.wav"},
      {"/packs/a", "s/x.wav", "/packs/a/s/x.wav"},
      {"", "", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(joinPath(c.base, c.relative), c.joined) << c.base << " + " << c.relative;
}

// Judged from the text alone: "samples/../x.wav" is refused although it stays inside, while
// "..x/y" passes because ".." is not a whole component there.
TEST(PackFiles, PathIsContained) {
  const struct {
    const char* path;
    bool contained;
  } cases[] = {
      {"samples/x.wav", true},
      {"./samples/x.wav", true},
      {"a//b", true},
      {"..x/y", true},
      {"x/..y", true},
      {".", true},
      {"", false},
      {"/abs.wav", false},
      {"samples/../x.wav", false},
      {"..", false},
      {"../x", false},
      {"a/..", false},
      {"a\\b.wav", false},
      {"..\\x", false},
  };
  for (const auto& c : cases) EXPECT_EQ(pathIsContained(c.path), c.contained) << c.path;
}

TEST(PackFiles, ReadsOnlyWholeRegularFilesWithinTheLimit) {
  const testing::TempFolder folder;
  folder.write("ten", std::string("0123456789"));
  folder.write("empty", std::string());
  std::filesystem::create_directory(folder.path() + "/dir");
  // Nothing writes to this pipe, so opening it for reading in the ordinary way would wait forever
  // and hang the test.
  ASSERT_EQ(::mkfifo((folder.path() + "/fifo").c_str(), 0600), 0);
  const struct {
    const char* name;
    uint64_t limit;
    FileRead result;
    size_t bytes;
  } cases[] = {
      {"ten", 10, FileRead::kRead, 10},      {"empty", 10, FileRead::kRead, 0},
      {"ten", 9, FileRead::kTooLarge, 0},    {"missing", 10, FileRead::kUnreadable, 0},
      {"dir", 10, FileRead::kUnreadable, 0}, {"fifo", 10, FileRead::kUnreadable, 0},  // would block a plain open
  };
  for (const auto& c : cases) {
    // Starting with three bytes shows both results: an empty file must clear them, a refusal must
    // keep them.
    std::vector<uint8_t> bytes{1, 2, 3};
    EXPECT_EQ(readWholeFile(folder.path() + "/" + c.name, c.limit, bytes), c.result) << c.name;
    if (c.result == FileRead::kRead)
      EXPECT_EQ(bytes, folder.read(c.name)) << c.name;
    else
      EXPECT_EQ(bytes.size(), 3u) << c.name << ": a refusal leaves the bytes alone";
  }
}

TEST(PackFiles, SymbolicLinksMayNotLeaveTheFolder) {
  const testing::TempFolder folder;
  const std::string pack = folder.path() + "/pack";
  folder.write("pack/inside.wav", std::string("x"));
  folder.write("outside.wav", std::string("x"));
  // "packs" begins with "pack", so comparing the resolved paths as plain string prefixes would
  // wrongly count this file as inside.
  folder.write("packs/sibling.wav", std::string("x"));
  namespace fs = std::filesystem;
  fs::create_symlink(folder.path() + "/outside.wav", pack + "/out.wav");
  fs::create_symlink("../outside.wav", pack + "/relative-out.wav");
  fs::create_symlink(folder.path() + "/packs", pack + "/sibling");
  fs::create_symlink("inside.wav", pack + "/in.wav");
  fs::create_directory(pack + "/sub");
  // up leads back to pack, so on disk sub/up/../outside.wav is the file beside pack, though
  // collapsing the text gives pack/sub/outside.wav.
  fs::create_symlink("..", pack + "/sub/up");
  const struct {
    const char* relative;
    bool leaves;
  } cases[] = {
      {"inside.wav", false},
      {"in.wav", false},
      {"sub/up/inside.wav", false},
      {"missing.wav", false},  // judged by the read instead
      {"out.wav", true},
      {"relative-out.wav", true},
      {"sibling/sibling.wav", true},
      {"sub/up/../outside.wav", true},
  };
  for (const auto& c : cases) EXPECT_EQ(fileLeavesFolder(pack, pack + "/" + c.relative), c.leaves) << c.relative;
  // Through a link to the pack itself the same files are inside.
  fs::create_symlink(pack, folder.path() + "/link-to-pack");
  // The folder comes through a link and the file by its real path, so both need resolving before
  // they are compared.
  EXPECT_FALSE(fileLeavesFolder(folder.path() + "/link-to-pack", pack + "/inside.wav"));
}

TEST(Sha256, KnownDigestsWholeAndInPieces) {
  const std::string abc = "abc";
  EXPECT_EQ(sha256Hex(reinterpret_cast<const uint8_t*>(abc.data()), abc.size()),
            "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  EXPECT_EQ(sha256Hex(nullptr, 0), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
  const std::string million(1000000, 'a');
  const std::string expected = "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0";
  EXPECT_EQ(sha256Hex(reinterpret_cast<const uint8_t*>(million.data()), million.size()), expected);
  Sha256 pieces;
  // 999 is no multiple of SHA-256's 64-byte block, so pieces straddle blocks; 1001 full pieces
  // leave a last one of 1 byte.
  for (size_t at = 0; at < million.size(); at += 999)
    pieces.update(reinterpret_cast<const uint8_t*>(million.data()) + at, std::min<size_t>(999, million.size() - at));
  Sha256Digest digest;
  ASSERT_TRUE(pieces.finish(digest));
  EXPECT_EQ(digest[0], 0xcd);
  EXPECT_EQ(digest[31], 0xd0);
  EXPECT_FALSE(pieces.finish(digest)) << "a digest finishes once";
}

}  // namespace
}  // namespace lirex
