#include "tests/chaos/hostile_packs.h"

#include "tests/unit/banks/wav_bytes.h"

namespace pendula::chaos {

using lirex::testing::assetEntry;
using lirex::testing::Bytes;
using lirex::testing::digestOf;
using lirex::testing::instrumentText;
using lirex::testing::manifestText;
using lirex::testing::PackFixture;

namespace {

constexpr size_t kSampleFrames = 64;
constexpr int kHostileNesting = 100000;

const char kOneInstrument[] = R"([{"id":"a","name":"Alpha","document":"inst/a.json"}])";

// A pack of one asset and one instrument "a", with the asset entry's extra
// members given.
void writeOneAssetPack(const PackFixture& pack, const Bytes& wav, const std::string& assetPath,
                       const std::string& declaredDigest) {
  pack.write("samples/a.wav", wav);
  pack.write("inst/a.json", instrumentText(R"([{"id":"z","assetId":"a"}])"));
  pack.manifest(manifestText("[" + assetEntry("a", assetPath, "\"sha256\":\"" + declaredDigest + "\"") + "]",
                             kOneInstrument, "[]"));
}

}  // namespace

HostilePacks::HostilePacks() {
  const Bytes wav = lirex::testing::mono16Wav(kSampleFrames);
  const auto add = [this]() -> const PackFixture& {
    packs.push_back(std::make_unique<PackFixture>());
    roots_.push_back(packs.back()->root());
    return *packs.back();
  };
  // Valid: the loader accepts it, the engine refuses every bank.
  writeOneAssetPack(add(), wav, "samples/a.wav", digestOf(wav));
  // The declared digest does not match the sample.
  writeOneAssetPack(add(), wav, "samples/a.wav", std::string(64, '0'));
  // Asset paths that leave the pack or name the file system's root.
  writeOneAssetPack(add(), wav, "../../../../../../etc/passwd", digestOf(wav));
  writeOneAssetPack(add(), wav, "/etc/passwd", digestOf(wav));
  // A sample cut off inside its data chunk.
  const Bytes cut(wav.begin(), wav.begin() + static_cast<std::ptrdiff_t>(wav.size() / 2));
  writeOneAssetPack(add(), cut, "samples/a.wav", digestOf(cut));
  // Manifests that are no documents: nesting far past any reader's limit,
  // a cut-off text, binary bytes, nothing at all.
  add().manifest(std::string(kHostileNesting, '[') + std::string(kHostileNesting, ']'));
  add().manifest(manifestText("[" + assetEntry("a", "samples/a.wav") + "]", kOneInstrument, "[]").substr(0, 80));
  add().manifest(std::string("\xFF\xFE\x00{\"format\"", 13));
  add().manifest(std::string());
  // No manifest: the folder holds only a sample.
  add().write("samples/a.wav", wav);
}

}  // namespace pendula::chaos
