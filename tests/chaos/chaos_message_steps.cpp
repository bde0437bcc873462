// The chaos host's message steps: controller-to-processor messages, page
// messages through the diagnostic bridge, program changes, sound-pack
// requests and the cadence.
#include "tests/chaos/chaos_host.h"

#include "controller/lirex_controller.h"
#include "tests/chaos/hostile_documents.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::chaos {

void ChaosHost::processorMessage() {
  const char* id = random.pick<const char*>({"lirex.ccMap", "lirex.padOverrides", "lirex.diag.presetLoaded",
                                             "lirex.diag.transportPoll", "lirex.diag.feedDrain",
                                             "lirex.diag.resetCounters", "lirex.stageResourceSlot", "lirex.unknown",
                                             "lirex.runtimeDiagnostics", ""});
  const std::string payload = random.chance(0.15) ? std::string() : hostilePayload(random);
  const tresult result = payload.empty() ? plugin->notifyComponent(id)
                                         : plugin->notifyComponent(id, payload.data(), static_cast<uint32>(payload.size()));
  // Ids the processor does not know go to the SDK's base class, which
  // refuses them.
  EXPECT_TRUE(result == kResultOk || result == kResultFalse) << id << " returned " << result;
}

void ChaosHost::pageMessage() { deliverToPage(hostilePageMessage(random, packs.roots())); }

void ChaosHost::programChange() {
  const double value = random.chance(0.8) ? random.unit()
                                          : random.pick({-0.5, 1.5, std::numeric_limits<double>::quiet_NaN(),
                                                         std::numeric_limits<double>::infinity()});
  const tresult result = plugin->controller()->setParamNormalized(lirex::kFactoryProgramListId, value);
  // A value that is no number is refused as an invalid argument.
  EXPECT_TRUE(result == kResultOk || (!std::isfinite(value) && result == kInvalidArgument))
      << "program change to " << value << " returned " << result;
}

void ChaosHost::soundPackRequest() {
  const std::vector<std::string>& roots = packs.roots();
  const std::string& root = roots[random.below(roots.size())];
  // Never "hosted": a request here must not start a download.
  const std::string source = random.pick<std::string>({"user-folder", "", "embedded", "hosted-not"});
  const std::string instrument = random.pick<std::string>({"a", "", "zz"});
  std::string request = source + "\n" + root + "\n\n" + instrument;
  if (random.chance(0.2)) request = mangled(random, request);
  if (request.rfind("hosted\n", 0) == 0) request.insert(0, "x");
  EXPECT_EQ(plugin->notifyComponent("lirex.loadRuntimeBank", request.data(), static_cast<uint32>(request.size())),
            kResultOk)
      << request;
}

void ChaosHost::cadenceTick() { EXPECT_EQ(exports.tick(plugin->controller()), 1); }

void ChaosHost::editorOpenAndClose() {
  if (!editor) return;
  EXPECT_TRUE(editor->openAndClose(*plugin->controller())) << "the editor did not open";
  // The editor's page took the bridge over while it was open.
  connectPage();
}

}  // namespace pendula::chaos
