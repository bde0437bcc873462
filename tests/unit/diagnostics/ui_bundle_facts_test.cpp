// Build facts from the UI bundle's manifest: the member scan and its cuts.
#include "diagnostics/ui_bundle_facts.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

namespace lirex {
namespace {

// Checks how single string members are picked out of a manifest's text, first from strings in
// memory and then through a file on disk. The helper fills its buffer with 'x' beforehand, so a
// result that was not written or not terminated cannot pass for an empty one. The size passed on
// must not exceed the buffer's 80 bytes.
std::string manifestString(const std::string& manifest, const char* name, size_t size = 64) {
  char destination[80];
  std::memset(destination, 'x', sizeof destination);
  uiManifestString(manifest, name, destination, size);
  return destination;
}

TEST(UiManifestString, Table) {
  // Only the outermost object counts, so names inside nested objects and lists are passed over. A
  // string value equal to the name does count as the first match, and as no colon follows it, the
  // result is empty. Values end at their first backslash.
  const struct {
    const char* manifest;
    const char* expected;
  } cases[] = {
      {R"({"buildTime":"2026-12-01"})", "2026-12-01"},
      {"{ \"buildTime\" \t\n:\r \"spaced\" }", "spaced"},
      {R"({"nested":{"buildTime":"inner"},"buildTime":"outer"})", "outer"},
      {R"({"list":["buildTime"],"buildTime":"after list"})", "after list"},
      {R"({"note":"say \"buildTime\"","buildTime":"escaped quotes skipped"})", "escaped quotes skipped"},
      {R"({"buildTime":"cut\there"})", "cut"},
      {R"({"buildTime":12})", ""},
      {R"({"buildTime" "x"})", ""},
      {R"({"a":"buildTime","buildTime":"x"})", ""},  // the first match decides
      {R"({"buildTime":"unterminated)", ""},
      {R"({"other":1}{"buildTime":"after the end"})", ""},
      {R"({"BuildTime":"case"})", ""},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(manifestString(c.manifest, "buildTime"), c.expected) << c.manifest;
}

TEST(UiManifestString, LengthLimit) {
  // With a size of 64 the longest accepted value has 62 characters. A longer one gives an empty
  // result, not a shortened one.
  const std::string fits(62, 'a'), tooLong(63, 'a');
  EXPECT_EQ(manifestString("{\"buildTime\":\"" + fits + "\"}", "buildTime"), fits);
  EXPECT_EQ(manifestString("{\"buildTime\":\"" + tooLong + "\"}", "buildTime"), "");
  EXPECT_EQ(manifestString("{\"sha256\":\"" + std::string(79, 'f') + "\"}", "sha256", 80), "");
  EXPECT_EQ(manifestString("{\"sha256\":\"" + std::string(64, 'f') + "\\u\"}", "sha256", 80), std::string(64, 'f'));
}

class ManifestFile : public ::testing::Test {
 protected:
  // remove() only returns false for a file that does not exist, so a test need not have written
  // one.
  void TearDown() override { std::filesystem::remove(path); }
  // The temporary stream is closed at the end of the statement, so the text is on disk before the
  // next read.
  void write(const std::string& text) { std::ofstream(path, std::ios::binary) << text; }
  // One file per process: ctest runs the cases side by side.
  std::string path =
      (std::filesystem::temp_directory_path() / ("pendula-manifest-" + std::to_string(::getpid()) + ".json")).string();
};

TEST_F(ManifestFile, ReadsTheThreeFacts) {
  write("{\n  \"name\": \"Pendula\",\n  \"buildTime\": \"t\",\n  \"sourceRevision\": \"r\",\n  \"sha256\": \"s\"\n}\n");
  const UiBundleFacts facts = readUiBundleFactsFromFile(path);
  EXPECT_STREQ(facts.buildTime, "t");
  EXPECT_STREQ(facts.sourceRevision, "r");
  EXPECT_STREQ(facts.sha256, "s");
}

TEST_F(ManifestFile, MissingOrOversizeGivesNothing) {
  EXPECT_STREQ(readUiBundleFactsFromFile(path).buildTime, "");
  // The padding alone is 1 MiB, so the file is larger than that. buildTime stands at the front, so
  // the empty result shows that the file is refused as a whole, not read up to a limit.
  write("{\"buildTime\":\"t\",\"pad\":\"" + std::string(1048576, ' ') + "\"}");
  EXPECT_STREQ(readUiBundleFactsFromFile(path).buildTime, "");
}

}  // namespace
}  // namespace lirex
