#include "editor/ui_request.h"

#include "editor/ui_mime_types.h"

#include <filesystem>
#include <fstream>
#include <iterator>

namespace lirex {

namespace {

constexpr std::string_view kStartPage = "/index.html";
// Far above any page asset; a larger file is refused rather than read whole.
constexpr std::uintmax_t kMaxServedFileBytes = 64u << 20;

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::string> percentDecoded(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '%') {
      out.push_back(text[i]);
      continue;
    }
    if (i + 2 >= text.size()) return std::nullopt;
    const int high = hexDigit(text[i + 1]);
    const int low = hexDigit(text[i + 2]);
    if (high < 0 || low < 0) return std::nullopt;
    const char byte = static_cast<char>(high * 16 + low);
    // A NUL would cut the path short wherever it reaches the system.
    if (byte == '\0') return std::nullopt;
    out.push_back(byte);
    i += 2;
  }
  return out;
}

// The standardised text of a path, without a trailing separator.
std::string standardised(const std::filesystem::path& path) {
  std::string text = path.lexically_normal().string();
  while (text.size() > 1 && text.back() == '/') text.pop_back();
  return text;
}

}  // namespace

std::optional<std::string> uiRequestPath(std::string_view url) {
  const size_t scheme = url.find("://");
  std::string_view rest = scheme == std::string_view::npos ? url : url.substr(scheme + 3);
  if (scheme != std::string_view::npos) {
    const size_t pathStart = rest.find_first_of("/?#");
    rest = pathStart == std::string_view::npos ? std::string_view() : rest.substr(pathStart);
  }
  rest = rest.substr(0, rest.find_first_of("?#"));
  std::optional<std::string> path = percentDecoded(rest);
  if (path && (path->empty() || *path == "/")) *path = kStartPage;
  return path;
}

std::optional<std::string> resolveUiRequestPath(std::string_view root, std::string_view requestPath) {
  if (root.empty()) return std::nullopt;
  const std::string base = standardised(std::filesystem::path(root));
  // Appended as a component below the root, never as an absolute path.
  const size_t relativeStart = requestPath.find_first_not_of('/');
  const std::string_view relative =
      relativeStart == std::string_view::npos ? std::string_view() : requestPath.substr(relativeStart);
  const std::string candidate = standardised(std::filesystem::path(base) / std::filesystem::path(relative));
  if (candidate == base) return candidate;
  const std::string prefix = base == "/" ? base : base + "/";
  // A sibling whose name merely starts with the root's (ui2 beside ui) is
  // outside, hence the separator in the prefix.
  if (candidate.compare(0, prefix.size(), prefix) != 0) return std::nullopt;
  return candidate;
}

std::optional<UiFileAnswer> serveUiRequest(std::string_view root, std::string_view url) {
  const std::optional<std::string> path = uiRequestPath(url);
  if (!path) return std::nullopt;
  const std::optional<std::string> file = resolveUiRequestPath(root, *path);
  if (!file) return std::nullopt;
  std::error_code error;
  if (!std::filesystem::is_regular_file(*file, error)) return std::nullopt;
  const std::uintmax_t size = std::filesystem::file_size(*file, error);
  if (error || size > kMaxServedFileBytes) return std::nullopt;
  std::ifstream in(*file, std::ios::binary);
  if (!in) return std::nullopt;
  UiFileAnswer answer{uiMimeTypeForPath(*file), std::string(std::istreambuf_iterator<char>(in), {})};
  if (in.bad()) return std::nullopt;
  return answer;
}

}  // namespace lirex
