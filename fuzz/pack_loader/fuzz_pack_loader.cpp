// The sound-pack loader over a generated pack whose bank.json is the fuzz
// input: beside it lie a small valid WAV ("samples/a.wav", 64 frames), an
// instrument document ("inst/a.json", zones on asset "a") and a preset
// document ("presets/p.json"). Whatever the manifest says, the loader must
// stay inside the pack, fail with an outcome and a text, or stage a bank
// whose zones and loops lie inside its pool.
#include "banks/runtime_bank_loader.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::string packRoot;

void writeFile(const std::string& relative, const void* bytes, size_t size) {
  const std::filesystem::path path = std::filesystem::path(packRoot) / relative;
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
}

void writeText(const std::string& relative, const std::string& text) { writeFile(relative, text.data(), text.size()); }

std::vector<uint8_t> smallWav() {
  std::vector<uint8_t> out;
  const auto put = [&](uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  };
  constexpr uint32_t kFrames = 64;
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  put(36 + kFrames * 2, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  put(16, 4), put(1, 2), put(1, 2), put(48000, 4), put(96000, 4), put(2, 2), put(16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(kFrames * 2, 4);
  for (uint32_t i = 0; i < kFrames; ++i) put(i * 512, 2);
  return out;
}

void removePack() {
  std::error_code ignored;
  std::filesystem::remove_all(std::filesystem::path(packRoot).parent_path(), ignored);
}

void checkStaged(const lirex::StagedBank& bank) {
  if (bank.zones.empty() || bank.samples.empty() || bank.id.empty()) std::abort();
  for (const lirex::StagedZone& zone : bank.zones) {
    const uint64_t poolEnd = bank.samples.size();
    if (uint64_t{zone.assetStart} + zone.assetFrames > poolEnd) std::abort();
    if (zone.start < zone.assetStart ||
        uint64_t{zone.start} + zone.frames > uint64_t{zone.assetStart} + zone.assetFrames)
      std::abort();
    if (zone.frames == 0) std::abort();
    if (zone.loopEnabled && (zone.loopStart >= zone.loopEnd || zone.loopEnd > zone.frames ||
                             zone.loopCrossfadeFrames > zone.loopEnd - zone.loopStart))
      std::abort();
    if (zone.lowKey > 127 || zone.highKey > 127 || zone.rootKey > 127 || zone.trigger > 2) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (std::filesystem::temp_directory_path() / "pendula-fuzz-pack-XXXXXX").string();
  if (!::mkdtemp(pattern.data())) std::abort();
  packRoot = pattern + "/pack";
  std::atexit(removePack);
  const std::vector<uint8_t> wav = smallWav();
  writeFile("samples/a.wav", wav.data(), wav.size());
  writeText("inst/a.json",
            "{\"format\":\"lirex-sampler-instrument/v1\",\"zones\":[{\"id\":\"z1\",\"assetId\":\"a\",\"startFrame\":8,"
            "\"endFrame\":60,\"loopMode\":\"forward\",\"loopStartFrame\":16,\"loopEndFrame\":48,"
            "\"loopCrossfadeFrames\":4},{\"id\":\"z2\",\"assetId\":\"a\",\"lowKey\":60,\"trigger\":\"release\"}]}");
  writeText("presets/p.json", "{\"params\":{\"amp.level\":0.5,\"osc1.wave\":2}}");
  // A document outside the pack, which no manifest may reach.
  std::ofstream(pattern + "/outside.json") << "{\"format\":\"lirex-sampler-instrument/v1\",\"zones\":[{}]}";
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeFile("bank.json", data, size);
  for (const char* request : {"", "a"}) {
    const lirex::RuntimeBankLoad load = lirex::loadRuntimeBank(packRoot, size % 2 ? 0 : 100, request);
    if (load.outcome == lirex::kBankOk) {
      if (!load.error.empty()) std::abort();
      checkStaged(load.bank);
    } else if (load.error.empty() || load.outcome > lirex::kBankInstrumentUnknown || !load.bank.zones.empty()) {
      std::abort();
    }
  }
  return 0;
}
