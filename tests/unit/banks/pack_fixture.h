// A sound pack written into a temporary folder: a manifest assembled from
// its parts, small generated WAVs and instrument documents.
#pragma once

#include "banks/sha256.h"

#include "tests/unit/banks/temp_folder.h"
#include "tests/unit/banks/wav_bytes.h"

#include <string>

namespace lirex::testing {

inline std::string digestOf(const Bytes& bytes) { return sha256Hex(bytes.data(), bytes.size()); }

// `"key":value` members joined into one object text.
inline std::string object(const std::string& members) { return "{" + members + "}"; }

// One assetTable entry naming `path`, with its size and digest when given.
inline std::string assetEntry(const std::string& id, const std::string& path, const std::string& extra = "") {
  return object("\"id\":\"" + id + "\",\"path\":\"" + path + "\"" + (extra.empty() ? "" : "," + extra));
}

inline std::string manifestText(const std::string& assets, const std::string& instruments, const std::string& kits,
                                const std::string& presets = "[]") {
  return "{\"format\":\"lirex-sound-pack/v1\",\"id\":\"demo\",\"version\":\"1.2\",\"name\":\"Demo Pack\","
         "\"assetTable\":" +
         assets + ",\"instruments\":" + instruments + ",\"kits\":" + kits + ",\"presets\":" + presets + "}";
}

inline std::string instrumentText(const std::string& zones) {
  return "{\"format\":\"lirex-sampler-instrument/v1\",\"zones\":" + zones + "}";
}

class PackFixture {
 public:
  PackFixture() : root_(folder_.path() + "/pack") {}

  const std::string& root() const { return root_; }
  const TempFolder& folder() const { return folder_; }

  template <typename Contents>
  void write(const std::string& relative, const Contents& contents) const {
    folder_.write("pack/" + relative, contents);
  }
  void manifest(const std::string& text) const { write("bank.json", text); }

 private:
  TempFolder folder_;
  std::string root_;
};

}  // namespace lirex::testing
