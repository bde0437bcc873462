// Sound-pack requests from the page to the processor and back, through the
// built module: a controller and processor connected by the host harness, a
// diagnostic host's sink standing in for the page, and pack folders the test
// writes itself. This engine refuses every bank, so a valid pack ends in
// "bank-too-large" and the page sees that code.
#include "tests/integration/bundle_environment.h"
#include "tools/harness/hosted_plugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

using namespace Steinberg;
using pendula::harness::HostedPlugin;

namespace {

namespace fs = std::filesystem;

using SinkFn = void (*)(void*, const char*, size_t);
using InstallFn = int32_t (*)(FUnknown*, SinkFn, void*);
using DeliverFn = int32_t (*)(FUnknown*, const char*, size_t);

constexpr const char* kDigest = "9d3c1f0a2b4e6d8c7a5b3e1f0d2c4b6a8e9f7d5c3b1a0e2d4c6b8a9f7e5d3c1b";
constexpr const char* kUrl = "https://packs.invalid/lead.zip";

void recordMessage(void* user, const char* bytes, size_t count) {
  static_cast<std::vector<std::string>*>(user)->emplace_back(bytes, count);
}

void writeFile(const fs::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void appendLittleEndian(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out += static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A mono 16-bit PCM WAV file of a few frames.
std::string smallWav() {
  const uint32_t frames = 8;
  const uint32_t dataBytes = frames * 2;
  std::string wav = "RIFF";
  appendLittleEndian(wav, 36 + dataBytes, 4);
  wav += "WAVEfmt ";
  appendLittleEndian(wav, 16, 4);
  appendLittleEndian(wav, 1, 2);       // PCM
  appendLittleEndian(wav, 1, 2);       // mono
  appendLittleEndian(wav, 48000, 4);   // frames per second
  appendLittleEndian(wav, 96000, 4);   // bytes per second
  appendLittleEndian(wav, 2, 2);       // block alignment
  appendLittleEndian(wav, 16, 2);      // bits per sample
  wav += "data";
  appendLittleEndian(wav, dataBytes, 4);
  for (uint32_t i = 0; i < frames; ++i) appendLittleEndian(wav, i * 1000, 2);
  return wav;
}

// A pack that passes every check of the loader.
void writeValidPack(const fs::path& folder) {
  fs::create_directories(folder / "samples");
  writeFile(folder / "bank.json",
            R"({"format":"lirex-sound-pack/v1","id":"demo","version":"1","name":"Demo",)"
            R"("assetTable":[{"id":"tone","path":"samples/tone.wav"}],)"
            R"("instruments":[{"id":"lead","name":"Lead","document":"lead.json"}]})");
  writeFile(folder / "lead.json", R"({"format":"lirex-sampler-instrument/v1","zones":[{"id":"z1","assetId":"tone"}]})");
  writeFile(folder / "samples" / "tone.wav", smallWav());
}

class ControllerBanksHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pendula-packs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    scratch = pattern;
    // The hosted-bank cache follows the per-user data folder.
    if (const char* previous = std::getenv("XDG_DATA_HOME")) savedDataHome = previous;
    setenv("XDG_DATA_HOME", (scratch / "data").c_str(), 1);

    std::string error;
    plugin = HostedPlugin::load(pendula::testing::bundlePath(), error);
    ASSERT_TRUE(plugin) << error;
    ASSERT_TRUE(plugin->start(48000, 512));
    const auto install = reinterpret_cast<InstallFn>(plugin->loadedModule().symbol("lirexInstallDiagnosticBridgeSink"));
    deliverFn = reinterpret_cast<DeliverFn>(plugin->loadedModule().symbol("lirexDeliverDiagnosticBridgeMessage"));
    ASSERT_TRUE(install && deliverFn);
    ASSERT_EQ(install(plugin->controller(), recordMessage, &page), 1);
  }
  void TearDown() override {
    plugin.reset();
    if (savedDataHome)
      setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
    fs::remove_all(scratch);
  }
  void deliver(const std::string& text) { ASSERT_EQ(deliverFn(plugin->controller(), text.data(), text.size()), 1); }
  // The types of the page's messages, in order.
  std::vector<std::string> pageTypes() {
    std::vector<std::string> types;
    for (const std::string& message : page) {
      const size_t start = message.find("\"type\":\"") + 8;
      types.push_back(message.substr(start, message.find('"', start) - start));
    }
    return types;
  }
  std::string lastBankError() const {
    for (auto it = page.rbegin(); it != page.rend(); ++it)
      if (it->rfind(R"({"type":"lirex.bankState")", 0) == 0) {
        const size_t at = it->find(R"(,"error":)");
        return at == std::string::npos ? "" : it->substr(at);
      }
    return "<no bank state>";
  }

  fs::path scratch;
  std::optional<std::string> savedDataHome;
  // Declared before the plugin so that it outlives the controller's last
  // messages.
  std::vector<std::string> page;
  std::unique_ptr<HostedPlugin> plugin;
  DeliverFn deliverFn = nullptr;
};

TEST_F(ControllerBanksHostTest, FolderRequestsEndInTheProcessorsOutcome) {
  const fs::path pack = scratch / "pack";
  writeValidPack(pack);
  const struct {
    const char* name;
    std::string message;
    std::string error;
  } cases[] = {
      {"valid pack, refused by the engine",
       R"({"type":"lirex.loadBank","source":"user-folder","bankPath":")" + pack.string() + R"("})",
       R"(,"error":{"code":"bank-too-large","requestedId":")" + pack.string() + R"("}})"},
      {"named instrument", R"({"type":"lirex.loadBank","source":"user-folder","bankPath":")" + pack.string() +
                               R"(","instrument":"lead"})",
       R"(,"error":{"code":"bank-too-large","requestedId":"lead"}})"},
      {"unknown instrument", R"({"type":"lirex.loadBank","source":"user-folder","bankPath":")" + pack.string() +
                                 R"(","instrument":"pads"})",
       R"(,"error":{"code":"bank-instrument-unknown","requestedId":"pads"}})"},
      {"no such folder", R"({"type":"lirex.loadBank","source":"user-folder","bankPath":")" +
                             (scratch / "absent").string() + R"("})",
       R"(,"error":{"code":"bank-missing","requestedId":")" + (scratch / "absent").string() + R"("}})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    page.clear();
    deliver(c.message);
    // The processor's runtime report comes first, then the reply's state.
    EXPECT_EQ(pageTypes(), (std::vector<std::string>{"lirex.runtimeDiagnostics", "lirex.bankState"}));
    EXPECT_EQ(lastBankError(), c.error);
  }
}

TEST_F(ControllerBanksHostTest, HostedBankFromTheCache) {
  writeValidPack(scratch / "data" / "Lirex" / "banks" / kDigest);
  deliver(std::string(R"({"type":"lirex.loadBank","source":"hosted","url":")") + kUrl + R"(","sha256":")" + kDigest +
          R"("})");
  EXPECT_EQ(lastBankError(), std::string(R"(,"error":{"code":"bank-too-large","requestedId":")") + kUrl + R"("}})");
}

}  // namespace
