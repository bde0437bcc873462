// The page bridge on its own: the echo rule and delivery through the sink.
#include "controller/page_bridge.h"

#include "params/param_catalogue.h"
#include "params/param_ids.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace lirex {
namespace {

class PageBridgeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    bridge.setSink([this](const std::string& text) { sent.push_back(text); });
  }
  const uint32_t kOsc2Interval = lirex_param_by_path("osc2.interval")->id;
  PageBridge bridge;
  std::vector<std::string> sent;
};

// Only the one change with exactly the page's id and value is its echo; a
// different change meanwhile is reported and leaves the echo awaited.
TEST_F(PageBridgeTest, TheEchoIsExactlyThePagesOwnChangeOnce) {
  bridge.expectEcho(kOsc2Interval, 0.5);
  bridge.reportParamChange(kOsc2Interval + 1, 0.5);
  bridge.reportParamChange(kOsc2Interval, 0.25);
  EXPECT_EQ(sent.size(), 2u);
  bridge.reportParamChange(kOsc2Interval, 0.5);
  EXPECT_EQ(sent.size(), 2u) << "the echo is not reported";
  bridge.reportParamChange(kOsc2Interval, 0.5);
  ASSERT_EQ(sent.size(), 3u) << "a later change to the same value is the host's own";
  EXPECT_EQ(sent[2], R"({"type":"lirex.paramChanged","path":"osc2.interval","value":0,"normalized":0.5})");
}

TEST_F(PageBridgeTest, WithoutASinkTheEchoIsStillConsumed) {
  bridge.setSink(nullptr);
  bridge.expectEcho(kOsc2Interval, 0.5);
  bridge.reportParamChange(kOsc2Interval, 0.5);
  bridge.setSink([this](const std::string& text) { sent.push_back(text); });
  bridge.reportParamChange(kOsc2Interval, 0.5);
  EXPECT_EQ(sent.size(), 1u);
}

TEST_F(PageBridgeTest, OnlyCatalogueParametersAreReported) {
  bridge.sendParamChanged(LIREX_PARAM_COUNT, 0.5);
  bridge.reportParamChange(kParamFactoryProgram, 0.5);
  EXPECT_TRUE(sent.empty());
}

// The sink may replace itself while it runs (a page that closes on a
// message): the delivery in progress must not lose the function it runs.
TEST_F(PageBridgeTest, ASinkMayUninstallItselfWhileRunning) {
  std::string captured = "kept alive by the sink";
  bridge.setSink([this, captured](const std::string& text) {
    bridge.setSink(nullptr);
    sent.push_back(captured + ": " + text);
  });
  bridge.send("{}");
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0], "kept alive by the sink: {}");
  EXPECT_FALSE(bridge.connected());
}

}  // namespace
}  // namespace lirex
