// Serving the editor's files under the "lirex-ui" URL scheme: the page's only
// origin. A request names a file below the UI root by its URL's path; the
// host part of the URL only tells UI roots apart (page_address.h) and is
// ignored here. Nothing outside the root is ever read. Main thread; the
// files are small local ones, read whole and synchronously.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lirex {

// The failure answer: the URL error domain's "file does not exist", which
// web engines show as a failed load of that one resource.
constexpr const char* kUiRequestErrorDomain = "NSURLErrorDomain";
constexpr int kUiRequestFileDoesNotExist = -1100;

// Every served file's text encoding name, images included.
constexpr const char* kUiResponseTextEncoding = "utf-8";

// The path of a request URL, percent-decoded, without scheme, host, query or
// fragment; "/index.html" when it is empty or "/". Nothing when the URL
// holds a malformed or NUL percent escape.
std::optional<std::string> uiRequestPath(std::string_view url);

// The file a decoded request path names below root: root with the path
// appended, standardised (redundant separators and "." removed, ".."
// resolved). Nothing when it is not inside root (equal to it, or root, a
// separator and more) or root is empty.
std::optional<std::string> resolveUiRequestPath(std::string_view root, std::string_view requestPath);

struct UiFileAnswer {
  std::string mimeType;
  std::string bytes;
};

// The whole answer for one request URL, or nothing when the failure answer
// is due (outside the root, missing, a folder, unreadable).
std::optional<UiFileAnswer> serveUiRequest(std::string_view root, std::string_view url);

}  // namespace lirex
