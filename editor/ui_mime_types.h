// The MIME types the editor's files are served with, by file extension.
#pragma once

#include <string_view>

namespace lirex {

// The type for a file path, by its extension compared in lower case;
// "application/octet-stream" for any other extension or none.
const char* uiMimeTypeForPath(std::string_view path);

}  // namespace lirex
