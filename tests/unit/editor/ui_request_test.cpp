// Serving the page's files: request URLs to paths, the containment test
// against a real folder with a sibling that shares the root's name, and the
// MIME table.
#include "editor/ui_mime_types.h"
#include "editor/ui_request.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace lirex {
namespace {

namespace fs = std::filesystem;

// Follows a page request from URL to file contents in the three steps the code takes: the URL
// becomes a decoded path, the path is resolved against the root folder, and the file found there
// is returned with a MIME type from its extension. The URL step leaves '..' in the path, and it is
// the resolving step that refuses paths leading out of the root. The folder tests use a real tree
// with files beside and above the root, so a wrong answer would have something to find.
TEST(UiRequestPath, FromUrls) {
  struct Row {
    const char* url;
    std::optional<std::string> path;
  };
  // The host part plays no role, and an empty path becomes /index.html. Query and fragment are cut
  // off, percent escapes are decoded and letter case is kept. Decoding can produce '..' or a new
  // separator, so 'a%2Fb' gives '/a/b'; containment therefore has to be tested on the decoded
  // path. A malformed or cut escape and an encoded zero byte give no path at all.
  const Row rows[] = {
      {"lirex-ui://bundle-0123456789abcdef/", "/index.html"},
      {"lirex-ui://bundle-0123456789abcdef", "/index.html"},
      {"lirex-ui://anything/app/main.MJS", "/app/main.MJS"},
      {"lirex-ui://h/a%20b.css?v=2#top", "/a b.css"},
      {"lirex-ui://h/?query", "/index.html"},
      {"lirex-ui://h/%2e%2e/secret", "/../secret"},
      {"lirex-ui://h/a%2Fb", "/a/b"},
      {"lirex-ui://h/bad%zz", std::nullopt},
      {"lirex-ui://h/cut%4", std::nullopt},
      {"lirex-ui://h/nul%00.txt", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(uiRequestPath(row.url), row.path) << row.url;
}

class UiFolder : public ::testing::Test {
 protected:
  // Builds the root 'ui' with three files, a sibling 'ui2' whose name begins with the root's name,
  // and a file directly above the root.
  void SetUp() override {
    base = fs::temp_directory_path() / ("pendula-ui-request-" + std::to_string(::getpid()));
    root = (base / "ui").string();
    write(base / "ui" / "index.html", "<!doctype html>");
    write(base / "ui" / "app" / "main.MJS", "export {};");
    write(base / "ui" / "LICENSE", "text");
    write(base / "ui2" / "secret.txt", "beside the root");
    write(base / "outside.txt", "above the root");
  }
  // Removes the base folder, not just the root, because the sibling and the outer file live there
  // too.
  void TearDown() override { fs::remove_all(base); }
  static void write(const fs::path& file, const std::string& text) {
    // An output stream does not create missing folders, so the parents are made first.
    fs::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
  }
  fs::path base;
  std::string root;
};

TEST_F(UiFolder, ContainmentOfResolvedPaths) {
  struct Row {
    const char* requestPath;
    bool inside;
  };
  // What counts is where the path ends up, not whether it contains '..'. '/app/../index.html'
  // stays inside and '/../ui' leaves and comes back to the root, so both are accepted, while
  // '/app/../../ui2' ends in the sibling and is refused. The root itself counts as inside.
  const Row rows[] = {
      {"/index.html", true},    {"/app/./main.MJS", true}, {"//app//main.MJS", true}, {"/app/../index.html", true},
      {"/", true},              {"/../outside.txt", false}, {"/../ui2/secret.txt", false}, {"/app/../../ui2", false},
      {"/../ui", true},
  };
  for (const Row& row : rows) {
    const std::optional<std::string> resolved = resolveUiRequestPath(root, row.requestPath);
    EXPECT_EQ(resolved.has_value(), row.inside) << row.requestPath;
    if (resolved) {
      // The text of 'ui2' also begins with the root's text, so this prefix check cannot tell the
      // sibling apart; the expectation on has_value above covers that case.
      EXPECT_EQ(resolved->rfind(root, 0), 0u) << *resolved;
    }
  }
  // An empty root contains nothing, whatever the request is.
  EXPECT_FALSE(resolveUiRequestPath("", "/index.html"));
  EXPECT_EQ(resolveUiRequestPath(root + "/./", "/app/main.MJS"), root + "/app/main.MJS") << "the root is standardised";
}

// Runs the whole chain. The host names differ between requests to show that they do not select the
// file.
TEST_F(UiFolder, ServesFilesAndFailsEverythingElse) {
  const std::optional<UiFileAnswer> start = serveUiRequest(root, "lirex-ui://bundle-0123456789abcdef/");
  ASSERT_TRUE(start);
  EXPECT_EQ(start->mimeType, "text/html");
  EXPECT_EQ(start->bytes, "<!doctype html>");

  // The extension is in capitals on disk and in the URL; the file is opened under that name, and
  // just the MIME lookup ignores case.
  const std::optional<UiFileAnswer> module = serveUiRequest(root, "lirex-ui://anything/app/main.MJS");
  ASSERT_TRUE(module);
  EXPECT_EQ(module->mimeType, "text/javascript");

  const std::optional<UiFileAnswer> bare = serveUiRequest(root, "lirex-ui://h/LICENSE");
  ASSERT_TRUE(bare);
  EXPECT_EQ(bare->mimeType, "application/octet-stream");

  // The first four requests leave the root, plainly or through escapes. 'app' and 'app/' lie
  // inside it but name a folder, which is not served, and no index file is looked for there. The
  // last two are a missing file and an encoded zero byte.
  for (const char* refused : {"lirex-ui://h/../outside.txt", "lirex-ui://h/%2E%2E/outside.txt",
                              "lirex-ui://h/..%2Foutside.txt", "lirex-ui://h/../ui2/secret.txt", "lirex-ui://h/app",
                              "lirex-ui://h/app/", "lirex-ui://h/missing.js", "lirex-ui://h/index.html%00"})
    EXPECT_FALSE(serveUiRequest(root, refused)) << refused;
  EXPECT_FALSE(serveUiRequest("", "lirex-ui://h/index.html")) << "no root";
}

TEST(UiMimeTypes, ByLowerCasedExtension) {
  struct Row {
    const char* path;
    const char* type;
  };
  // Just the part after the last dot of the file name counts, so 'a.tar.gz' is looked up as 'gz'
  // and gets the fallback type. A dot in a folder name, a leading dot as in '.hidden' and a
  // trailing dot give no extension.
  const Row rows[] = {
      {"a.css", "text/css"},           {"a.gif", "image/gif"},        {"a.htm", "text/html"},
      {"a.html", "text/html"},         {"a.ico", "image/x-icon"},     {"a.jpeg", "image/jpeg"},
      {"a.jpg", "image/jpeg"},         {"a.js", "text/javascript"},   {"a.json", "application/json"},
      {"a.map", "application/json"},   {"a.mjs", "text/javascript"},  {"a.png", "image/png"},
      {"a.svg", "image/svg+xml"},      {"a.ttf", "font/ttf"},         {"a.txt", "text/plain"},
      {"a.wasm", "application/wasm"},  {"a.woff", "font/woff"},       {"a.woff2", "font/woff2"},
      {"/x/APP.MJS", "text/javascript"}, {"/x/Photo.JpEg", "image/jpeg"}, {"/x/LICENSE", "application/octet-stream"},
      {"/x.d/file", "application/octet-stream"}, {"/x/.hidden", "application/octet-stream"},
      {"/x/a.tar.gz", "application/octet-stream"}, {"/x/trailing.", "application/octet-stream"},
  };
  for (const Row& row : rows) EXPECT_STREQ(uiMimeTypeForPath(row.path), row.type) << row.path;
}

}  // namespace
}  // namespace lirex
