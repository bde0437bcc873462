// The start page's address: lirex-ui://bundle-<hash>/index.html, where the
// hash of the UI root's path gives each root its own origin (the scheme
// handler itself serves by path only).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace lirex {

// The URL scheme the editor's files are served under, the page's only
// origin.
constexpr const char* kUiScheme = "lirex-ui";

// 64-bit FNV-1a over the root's UTF-8 bytes, from the offset basis
// 0x14650FB0739D0383.
uint64_t uiRootHash(std::string_view root);

// kUiScheme "://bundle-%016llx/index.html" with uiRootHash(root).
std::string uiStartPageAddress(std::string_view root);

}  // namespace lirex
