// The processor on kernels that refuse the host's rate or every rate: the
// latency it reports and sends with its host facts, and a kernel that cannot
// be created reported to the controller while every block stays silent.
#include "processor/processor.h"
#include "sdk/hosting/host_objects.h"
#include "sdk/hosting/process_data.h"
#include "tests/integration/processor_test_support.h"
#include "tests/unit/engine/fake_kernel.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::RecordingPeer;

namespace lirex {
namespace {

// Gives a test an initialised and connected processor on a fake kernel, but leaves setup() to the
// test, because the kernel's acceptsRate answer has to be in place before a rate is set up.
class ProcessorEngineTest : public ::testing::Test {
 protected:
  // The pointers are filled before the first assertion: a fatal failure here skips the test body,
  // yet TearDown still runs and uses them.
  void SetUp() override {
    host = new pendula::hosting::HostApplication();
    peer = new RecordingPeer();
    processor = new LirexProcessor(testing::FakeKernel::api());
    ASSERT_EQ(processor->initialize(host), kResultOk);
    ASSERT_EQ(processor->connect(peer), kResultOk);
  }
  // The processor is terminated and released before the peer and the host it was given.
  void TearDown() override {
    processor->terminate();
    processor->release();
    peer->release();
    host->release();
  }
  tresult setup(double rate) {
    ProcessSetup setup{kRealtime, kSample32, 512, rate};
    return processor->setupProcessing(setup);
  }
  // Decodes the newest host-facts message. No message, no payload or a payload of another size
  // gives -1, which matches no expected latency. The bytes are copied out because a string's data
  // need not be aligned for HostFacts.
  int32_t sentLatency() const {
    const auto sent = peer->withId("lirex.diag.hostFacts");
    if (sent.empty() || !sent.back().json || sent.back().json->size() != sizeof(HostFacts)) return -1;
    HostFacts facts;
    std::memcpy(&facts, sent.back().json->data(), sizeof facts);
    return facts.latencySamples;
  }

  testing::FakeKernel kernel;  // outlives the processor's engine
  pendula::hosting::HostApplication* host = nullptr;
  RecordingPeer* peer = nullptr;
  LirexProcessor* processor = nullptr;
};

// One processor goes through the three rates in turn, so the newest message must follow the latest
// setup. The accepted rate comes last: after 56 samples at 96000 the latency has to fall back to
// 0.
TEST_F(ProcessorEngineTest, LatencyOfTheRateAdapterIsReportedAndSent) {
  kernel.acceptsRate = [](double rate) { return rate == 48000.0; };
  const struct {
    double rate;
    uint32 latency;
  } cases[] = {{44100, 35}, {96000, 56}, {48000, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(setup(c.rate), kResultOk) << c.rate;
    EXPECT_EQ(processor->getLatencySamples(), c.latency) << c.rate;
    EXPECT_EQ(sentLatency(), static_cast<int32_t>(c.latency)) << c.rate;
  }
}

// The refused setup and the refused activation leave two reports between them, and no host facts
// are sent. The first report must already carry the failed lifecycle and both codes.
TEST_F(ProcessorEngineTest, KernelThatCannotBeCreatedIsReportedAndSilent) {
  kernel.acceptsRate = [](double) { return false; };
  EXPECT_EQ(setup(48000), kResultFalse);
  EXPECT_EQ(processor->setActive(true), kResultFalse);
  EXPECT_TRUE(peer->withId("lirex.diag.hostFacts").empty());
  const auto reports = peer->withId("lirex.runtimeDiagnostics");
  ASSERT_EQ(reports.size(), 2u);
  ASSERT_TRUE(reports[0].json);
  EXPECT_NE(reports[0].json->find(R"("lifecycle":"failed")"), std::string::npos);
  EXPECT_NE(reports[0].json->find(R"("code":"runtime.kernel-create-failed","severity":"fatal")"), std::string::npos);
  EXPECT_NE(reports[0].json->find(R"("code":"runtime.engine-unavailable")"), std::string::npos);

  pendula::hosting::ProcessBuffers buffers(2, 64);
  // Both channels start at 0.5, so a zero afterwards shows that the failing process call cleared
  // the output rather than left it alone.
  buffers.output(0)[0] = buffers.output(1)[0] = 0.5f;
  EXPECT_EQ(processor->process(buffers.prepare(64, nullptr, nullptr)), kResultFalse);
  EXPECT_EQ(buffers.output(0)[0], 0.0f);
  // Bits 0 and 1 are set, one for each of the two channels: 1 + 2 = 3.
  EXPECT_EQ(buffers.outputBus().silenceFlags, 3u);
  // A parameter-only call is no failure even then.
  EXPECT_EQ(processor->process(buffers.prepare(0, nullptr, nullptr)), kResultOk);
}

}  // namespace
}  // namespace lirex
