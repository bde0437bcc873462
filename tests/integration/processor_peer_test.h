// A processor loaded from the built bundle with a recording connection point
// in the edit controller's place: what it sends, and what it answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "pluginterfaces/vst/ivstmessage.h"
#include "tests/integration/bundle_environment.h"
#include "tools/harness/hosted_plugin.h"
#include "tools/harness/recording_peer.h"
#include "tools/harness/state_streams.h"

namespace pendula::testing {

// Each test gets its own processor, with the peer connected before the test body runs, so the
// messages caused by the test's calls are recorded. A test drives the processor through the plugin
// or through send, then reads the peer's list.
class ProcessorPeerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    harness::HostOptions options;
    // With no controller loaded, the recording peer can take its place on the connection.
    options.withController = false;
    plugin = harness::HostedPlugin::load(bundlePath(), error, options);
    ASSERT_TRUE(plugin) << error;
    // The query adds a reference to the component, which TearDown has to give back.
    ASSERT_EQ(plugin->component()->queryInterface(Steinberg::Vst::IConnectionPoint::iid,
                                                  reinterpret_cast<void**>(&connection)),
              Steinberg::kResultOk);
    peer = new harness::RecordingPeer();
    ASSERT_EQ(connection->connect(peer), Steinberg::kResultOk);
  }
  // This also runs when an ASSERT in SetUp has stopped it half way, hence the null checks. The
  // connection is released before the plugin goes, because its code lives in the loaded bundle,
  // and the peer is released last so that it outlives everything that may call it.
  void TearDown() override {
    if (connection) {
      connection->disconnect(peer);
      connection->release();
    }
    plugin.reset();
    if (peer) peer->release();
  }

  Steinberg::tresult send(const char* id, const std::optional<std::string>& json = std::nullopt,
                          std::optional<Steinberg::int64> reset = std::nullopt) {
    return harness::sendToConnection(*connection, id, json, reset);
  }
  // This is a real save, so the call can itself make the processor send waiting diagnostics to the
  // peer.
  std::string state() const { return harness::componentStateOf(*plugin->component()).value_or("<getState failed>"); }
  // The newest runtime health report the peer got.
  std::string lastReport() const {
    // No report and a report without text both give an empty string, which then fails the searches
    // made in it.
    const auto reports = peer->withId("lirex.runtimeDiagnostics");
    return reports.empty() ? std::string() : reports.back().json.value_or(std::string());
  }

  std::unique_ptr<harness::HostedPlugin> plugin;
  Steinberg::Vst::IConnectionPoint* connection = nullptr;
  harness::RecordingPeer* peer = nullptr;
};

}  // namespace pendula::testing
