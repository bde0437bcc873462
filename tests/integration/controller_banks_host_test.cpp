// Sound-pack requests from the page to the processor and back, through the
// built module: a controller and processor connected by the host harness, a
// diagnostic host's sink standing in for the page, and pack folders the test
// writes itself. This engine refuses every bank, so a valid pack ends in
// "bank-too-large" and the page sees that code.
#include "tests/integration/bundle_environment.h"
#include "tests/unit/banks/pack_fixture.h"
#include "tools/harness/hosted_plugin.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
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

// A pack that passes every check of the loader.
void writeValidPack(const lirex::testing::PackFixture& pack) {
  pack.write("samples/tone.wav", lirex::testing::mono16Wav(8));
  pack.write("lead.json", lirex::testing::instrumentText(R"([{"id":"z1","assetId":"tone"}])"));
  pack.manifest(lirex::testing::manifestText("[" + lirex::testing::assetEntry("tone", "samples/tone.wav") + "]",
                                             R"([{"id":"lead","name":"Lead","document":"lead.json"}])", "[]"));
}

class ControllerBanksHostTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeValidPack(pack);
    // The hosted-bank cache follows the per-user data folder.
    if (const char* previous = std::getenv("XDG_DATA_HOME")) savedDataHome = previous;
    setenv("XDG_DATA_HOME", (fs::path(dataHome.path()) / "data").c_str(), 1);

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

  lirex::testing::PackFixture pack;
  lirex::testing::TempFolder dataHome;
  std::optional<std::string> savedDataHome;
  // Declared before the plugin so that it outlives the controller's last
  // messages.
  std::vector<std::string> page;
  std::unique_ptr<HostedPlugin> plugin;
  DeliverFn deliverFn = nullptr;
};

TEST_F(ControllerBanksHostTest, FolderRequestsEndInTheProcessorsOutcome) {
  const std::string absent = dataHome.path() + "/absent";
  const struct {
    const char* name;
    std::string message;
    std::string error;
  } cases[] = {
      {"valid pack, refused by the engine",
       R"({"type":"lirex.loadBank","source":"user-folder","bankPath":")" + pack.root() + R"("})",
       R"(,"error":{"code":"bank-too-large","requestedId":")" + pack.root() + R"("}})"},
      {"named instrument", R"({"type":"lirex.loadBank","source":"user-folder","bankPath":")" + pack.root() +
                               R"(","instrument":"lead"})",
       R"(,"error":{"code":"bank-too-large","requestedId":"lead"}})"},
      {"unknown instrument", R"({"type":"lirex.loadBank","source":"user-folder","bankPath":")" + pack.root() +
                                 R"(","instrument":"pads"})",
       R"(,"error":{"code":"bank-instrument-unknown","requestedId":"pads"}})"},
      {"no such folder", R"({"type":"lirex.loadBank","source":"user-folder","bankPath":")" +
                             absent + R"("})",
       R"(,"error":{"code":"bank-missing","requestedId":")" + absent + R"("}})"},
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
  const fs::path cached = fs::path(dataHome.path()) / "data" / "Lirex" / "banks" / kDigest;
  fs::create_directories(cached.parent_path());
  fs::copy(pack.root(), cached, fs::copy_options::recursive);
  deliver(std::string(R"({"type":"lirex.loadBank","source":"hosted","url":")") + kUrl + R"(","sha256":")" + kDigest +
          R"("})");
  EXPECT_EQ(lastBankError(), std::string(R"(,"error":{"code":"bank-too-large","requestedId":")") + kUrl + R"("}})");
}

}  // namespace
