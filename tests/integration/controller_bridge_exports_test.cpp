// The diagnostic bridge exports of the built module, driven the way an
// external diagnostic host drives them: a controller created through the
// factory and connected to its processor, a sink for its messages, page
// messages delivered by hand, the cadence ticked by hand.
#include "ids/log_prefix.h"
#include "tests/integration/bundle_environment.h"
#include "tools/harness/hosted_plugin.h"
#include "tools/harness/state_streams.h"


#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::HostedPlugin;

namespace {

namespace fs = std::filesystem;

using AbiVersionFn = int32_t (*)();
using SinkFn = void (*)(void*, const char*, size_t);
using InstallFn = int32_t (*)(FUnknown*, SinkFn, void*);
using DeliverFn = int32_t (*)(FUnknown*, const char*, size_t);
using TickFn = int32_t (*)(FUnknown*);
using UiRootFn = const char* (*)();
using UiRootForAddressFn = const char* (*)(const void*);

// Resolves six C entry points of the module by name and calls them against live controllers. A
// test installs recordMessage with a Received as its user pointer, pushes page text in through
// deliver, and finds the answers in that Received as soon as the call returns. Tests clear the
// message list between steps, so that a count covers one step alone. A second fixture copies the
// bundle to a temporary folder, to see what the exports do with a broken UI folder and with two
// modules loaded in one process.
struct Exports {
  explicit Exports(const pendula::hosting::LoadedModule& module)
      : abiVersion(reinterpret_cast<AbiVersionFn>(module.symbol("lirexDiagnosticBridgeAbiVersion"))),
        install(reinterpret_cast<InstallFn>(module.symbol("lirexInstallDiagnosticBridgeSink"))),
        deliver(reinterpret_cast<DeliverFn>(module.symbol("lirexDeliverDiagnosticBridgeMessage"))),
        tick(reinterpret_cast<TickFn>(module.symbol("lirexTickDiagnosticCadence"))),
        uiRoot(reinterpret_cast<UiRootFn>(module.symbol("lirexPluginUiRootForDiagnostics"))),
        uiRootForAddress(reinterpret_cast<UiRootForAddressFn>(module.symbol("lirexUiRootForImageAddress"))) {}
  // Calling through a null function pointer would bring down the whole test run, so SetUp asserts
  // this before a test body uses the exports.
  bool complete() const { return abiVersion && install && deliver && tick && uiRoot && uiRootForAddress; }

  AbiVersionFn abiVersion;
  InstallFn install;
  DeliverFn deliver;
  TickFn tick;
  UiRootFn uiRoot;
  UiRootForAddressFn uiRootForAddress;
};

// What the diagnostic host's sink received; the bytes must be followed by a
// NUL that the count leaves out.
struct Received {
  std::vector<std::string> messages;
  // Goes from true to false and never back, and clearing the messages leaves it alone, so one
  // check late in a test covers every message received before it.
  bool allTerminated = true;
};

void recordMessage(void* user, const char* bytes, size_t count) {
  auto* received = static_cast<Received*>(user);
  received->messages.emplace_back(bytes, count);
  // Reads one byte past the count, which is within bounds only because the sender promises a
  // terminator there.
  if (bytes[count] != '\0') received->allTerminated = false;
}

// A prefix test: rfind from position 0 can match only at the start, so the type has to be the
// first key. The closing quote in the prefix keeps "lirex.state" from also matching a longer type
// name that begins the same way.
std::vector<std::string> ofType(const Received& received, const std::string& type) {
  std::vector<std::string> found;
  for (const std::string& message : received.messages)
    if (message.rfind("{\"type\":\"" + type + "\"", 0) == 0) found.push_back(message);
  return found;
}

// Each test starts with a newly loaded plug-in and no sink; a test that wants messages installs
// the sink itself.
class BridgeExportsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    plugin = HostedPlugin::load(pendula::testing::bundlePath(), error);
    ASSERT_TRUE(plugin) << error;
    exports = std::make_unique<Exports>(plugin->loadedModule());
    ASSERT_TRUE(exports->complete());
    // Borrowed from the plugin, so it is not released here and is valid only while the plugin
    // lives.
    controller = plugin->controller();
  }
  // Gives 1 when the controller takes the text and 0 when the call is refused. Text that does not
  // parse still counts as taken, as Refusals shows.
  int32_t deliver(const std::string& text) { return exports->deliver(controller, text.data(), text.size()); }

  // Declared first so that it outlives the plugin: terminating the
  // controller still reports to an installed sink.
  Received received;
  std::unique_ptr<HostedPlugin> plugin;
  std::unique_ptr<Exports> exports;
  FUnknown* controller = nullptr;
};

TEST_F(BridgeExportsTest, ADiagnosticHostSession) {
  EXPECT_EQ(exports->abiVersion(), 2);
  ASSERT_EQ(exports->install(controller, recordMessage, &received), 1);

  EXPECT_EQ(deliver(R"({"type":"lirex.ready"})"), 1);
  ASSERT_EQ(ofType(received, "lirex.hello").size(), 1u);

  EXPECT_EQ(deliver(R"({"type":"lirex.diag.subscribe","feeds":["lifecycle","transport"],"hz":30})"), 1);
  // The controller was created before the sink and the subscription existed, so this event can
  // only arrive as a replay of what was recorded earlier.
  const auto replay = ofType(received, "lirex.lifecycle");
  ASSERT_EQ(replay.size(), 1u);
  EXPECT_NE(replay[0].find("\"kind\":\"created\""), std::string::npos) << replay[0];

  EXPECT_EQ(exports->tick(controller), 1);
  // Drops the replay and whatever the tick sent, so the counts below belong to getState alone.
  received.messages.clear();
  EXPECT_EQ(deliver(R"({"type":"lirex.getState"})"), 1);
  // The state, and the lifecycle event that records it.
  ASSERT_EQ(ofType(received, "lirex.state").size(), 1u);
  EXPECT_EQ(ofType(received, "lirex.lifecycle").size(), 1u);
  EXPECT_TRUE(received.allTerminated);

  // No sink: nothing more goes out.
  ASSERT_EQ(exports->install(controller, nullptr, nullptr), 1);
  received.messages.clear();
  // Delivery still succeeds without a sink; only the answers are dropped.
  EXPECT_EQ(deliver(R"({"type":"lirex.getState"})"), 1);
  EXPECT_EQ(deliver(R"({"type":"lirex.ready"})"), 1);
  EXPECT_TRUE(received.messages.empty());
}

TEST_F(BridgeExportsTest, Refusals) {
  // A live object of the same module, but not a controller: the exports must find that out and
  // return 0, just as they do for null.
  FUnknown* processor = plugin->component();
  EXPECT_EQ(exports->install(processor, recordMessage, &received), 0);
  EXPECT_EQ(exports->deliver(processor, "{}", 2), 0);
  EXPECT_EQ(exports->tick(processor), 0);
  EXPECT_EQ(exports->install(nullptr, recordMessage, &received), 0);
  EXPECT_EQ(exports->deliver(nullptr, "{}", 2), 0);
  EXPECT_EQ(exports->tick(nullptr), 0);

  ASSERT_EQ(exports->install(controller, recordMessage, &received), 1);
  // The controller is valid here, so the refusal comes from the null text with a nonzero count.
  EXPECT_EQ(exports->deliver(controller, nullptr, 5), 0);
  ::testing::internal::CaptureStderr();
  // Bad JSON is reported on stderr by its length only, 8 for these 8 characters, and the page gets
  // no error message.
  EXPECT_EQ(deliver("not json"), 1);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            std::string(lirex::kLogPrefix) + "malformed bridge message (8 bytes)\n");
  EXPECT_TRUE(received.messages.empty());
}

TEST_F(BridgeExportsTest, ComponentStateRestoreReachesThePage) {
  ASSERT_EQ(exports->install(controller, recordMessage, &received), 1);
  deliver(R"({"type":"lirex.diag.subscribe","feeds":["lifecycle"]})");
  // Removes the lifecycle replay that subscribing causes; otherwise the single event expected
  // below would not be the restore alone.
  received.messages.clear();

  const std::string document = R"({"params":{"osc1.level":0.3,"tuning.key":7},"variation":16})";
  ASSERT_EQ(plugin->controller()->setComponentState(pendula::harness::streamOf(document)), kResultOk);

  const auto changes = ofType(received, "lirex.paramChanged");
  // Two messages for the two parameters named in the document, in its order; the others are not
  // announced.
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0], R"({"type":"lirex.paramChanged","path":"osc1.level","value":0.3,"normalized":0.3})");
  // The page gets both forms of a value: key 7 is 7 / 11 = 0.6363636363636364 normalized, while
  // osc1.level is 0.3 in both.
  EXPECT_EQ(changes[1], R"({"type":"lirex.paramChanged","path":"tuning.key","value":7,"normalized":0.6363636363636364})");
  const auto events = ofType(received, "lirex.lifecycle");
  ASSERT_EQ(events.size(), 1u);
  EXPECT_NE(events[0].find("\"kind\":\"stateRestored\",\"detail\":{\"stateBytes\":" + std::to_string(document.size()) +
                           ",\"source\":\"component\"}"),
            std::string::npos);
}

TEST_F(BridgeExportsTest, UiRootOfTheBundle) {
  // Canonical form, because the exports report a resolved path and a symbolic link in the bundle
  // path would make equal folders compare unequal.
  const std::string expected = fs::canonical(pendula::testing::bundlePath()).string() + "/Contents/Resources/ui";
  EXPECT_EQ(std::string(exports->uiRoot()), expected);
  // Any address within the loaded image would do; the factory function is an exported symbol that
  // is easy to look up.
  const void* insideTheModule = plugin->loadedModule().symbol("GetPluginFactory");
  // Checked first because building a std::string from a null pointer is undefined.
  ASSERT_NE(exports->uiRootForAddress(insideTheModule), nullptr);
  EXPECT_EQ(std::string(exports->uiRootForAddress(insideTheModule)), expected);
  EXPECT_EQ(exports->uiRootForAddress(nullptr), nullptr);
}

// A second copy of the module in its own bundle, whose Resources/ui is a
// file rather than a folder.
class BundleCopy : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running side by side out of each other's folder. Tests
    // within one process share the name, which works because TearDown removes the folder after
    // each.
    root = fs::temp_directory_path() / ("pendula-bundle-copy-" + std::to_string(::getpid()));
    const fs::path contents = root / "Copy.vst3" / "Contents";
    const std::string original = pendula::hosting::bundleLibraryPath(pendula::testing::bundlePath());
    // The library's place inside a bundle depends on the platform, so the same helper gives both
    // source and target, here for a bundle that does not exist yet.
    const fs::path library = pendula::hosting::bundleLibraryPath((root / "Copy.vst3").string());
    fs::create_directories(library.parent_path());
    fs::copy_file(original, library);
    fs::create_directories(contents / "Resources");
    std::ofstream(contents / "Resources" / "ui") << "not a folder";
  }
  // Runs after the test body's locals are destroyed, so the loaded copies are let go before their
  // files are deleted.
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(BundleCopy, NoUiFolderGivesAnEmptyRoot) {
  std::string error;
  auto copy = pendula::hosting::LoadedModule::load((root / "Copy.vst3").string(), error);
  ASSERT_TRUE(copy) << error;
  const Exports exports(*copy);
  ASSERT_TRUE(exports.complete());
  const char* uiRoot = exports.uiRoot();
  // An unusable UI folder gives an empty string, not null, unlike uiRootForAddress with a null
  // address.
  ASSERT_NE(uiRoot, nullptr);
  EXPECT_STREQ(uiRoot, "");
}

// The exports serve this module's controllers only, even when another
// module's controller has the same class name.
TEST_F(BundleCopy, AnotherModulesControllerIsRefused) {
  std::string error;
  auto original = HostedPlugin::load(pendula::testing::bundlePath(), error);
  ASSERT_TRUE(original) << error;
  auto copy = HostedPlugin::load((root / "Copy.vst3").string(), error);
  ASSERT_TRUE(copy) << error;
  const Exports originalExports(original->loadedModule());
  // The same controller is accepted by its own module's exports below, so this 0 is due to the
  // mismatched pair and not to a controller that cannot be ticked.
  EXPECT_EQ(originalExports.tick(copy->controller()), 0);
  EXPECT_EQ(originalExports.tick(original->controller()), 1);
  const Exports copyExports(copy->loadedModule());
  EXPECT_EQ(copyExports.tick(copy->controller()), 1);
}

}  // namespace
