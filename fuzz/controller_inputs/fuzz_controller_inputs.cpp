// Everything the edit controller reads from outside, on arbitrary bytes: the
// page's messages, the processor's messages (bank replies, raw host and
// transport facts, lifecycle names, runtime reports), both state documents
// and the UI manifest. The first byte chooses the input; one controller
// lives across runs so that state built by earlier inputs is exercised too.
// Nothing may crash, read outside the bytes or leave a limit broken.
#include "banks/hosted_bank_settings.h"
#include "controller/lirex_controller.h"
#include "diagnostics/ui_bundle_facts.h"
#include "ids/message_ids.h"
#include "sdk/hosting/host_objects.h"

#include "public.sdk/source/common/memorystream.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Steinberg;

namespace {

enum Input : uint8_t {
  kPageMessage,
  kBankReply,
  kHostFacts,
  kTransportFact,
  kLifecycleName,
  kRuntimeReport,
  kComponentState,
  kControllerState,
  kUiManifest,
  kInputCount,
};

lirex::LirexController& controller() {
  static lirex::LirexController* instance = [] {
    // A page message may name a hosted bank: its cache goes to a folder of
    // the fuzzer's own, and a transfer that gets started gives up quickly.
    static std::string dataHome = (std::filesystem::temp_directory_path() / "pendula-fuzz-data-XXXXXX").string();
    if (mkdtemp(dataHome.data())) {
      setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
      std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(dataHome, ignored);
      });
    }
    lirex::HostedBankSettings quick;
    quick.requestTimeoutSeconds = 1;
    quick.totalTimeoutSeconds = 1;
    lirex::setHostedBankSettingsForTesting(quick);
    auto* host = new pendula::hosting::HostApplication(u"fuzz");
    auto* created = new lirex::LirexController([] { return int64_t{0}; });
    created->initialize(host);
    // Every outgoing message is checked to be one object's text at least
    // by its first and last bytes.
    created->setBridgeSink([](const std::string& message) {
      if (message.empty() || message.front() != '{' || message.back() != '}') std::abort();
    });
    const std::string subscribe = R"({"type":"lirex.diag.subscribe","feeds":["transport","lifecycle"]})";
    created->handleBridgeMessage(subscribe.data(), subscribe.size());
    return created;
  }();
  return *instance;
}

void notify(const char* id, const void* bytes, size_t size) {
  auto* message = new pendula::hosting::HostMessage();
  message->setMessageID(id);
  message->getAttributes()->setBinary(lirex::message_id::kPayloadAttribute, bytes, static_cast<uint32>(size));
  controller().notify(message);
  message->release();
}

// The bytes, cut or zero-padded to a record's size.
std::vector<uint8_t> record(const uint8_t* data, size_t size, size_t recordSize) {
  std::vector<uint8_t> bytes(recordSize, 0);
  std::memcpy(bytes.data(), data, size < recordSize ? size : recordSize);
  return bytes;
}

void restore(const uint8_t* data, size_t size, bool component) {
  auto* stream = new MemoryStream();
  int32 written = 0;
  if (size) stream->write(const_cast<uint8_t*>(data), static_cast<int32>(size), &written);
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  if (component)
    controller().setComponentState(stream);
  else
    controller().setState(stream);
  stream->release();
}

void checkLimits() {
  lirex::LirexController& c = controller();
  for (Vst::ParamID i = 0; i < lirex::LIREX_PARAM_COUNT; ++i) {
    const double value = c.getParamNormalized(i);
    if (!(value >= 0.0 && value <= 1.0)) std::abort();
  }
  if (c.banks().padOverrides().size() > lirex::kMaxSamplerPadOverrides) std::abort();
  if (c.lifecycle().count() > lirex::DiagnosticLifecycleLog::kCapacity) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto input = static_cast<Input>(data[0] % kInputCount);
  const uint8_t* body = data + 1;
  const size_t length = size - 1;
  // Heap copies, so that reading one byte past the input is caught.
  const std::vector<uint8_t> bytes(body, body + length);
  const char* text = reinterpret_cast<const char*>(bytes.data());
  switch (input) {
    case kPageMessage:
      controller().handleBridgeMessage(text, length);
      break;
    case kBankReply:
      notify("lirex.runtimeBankResult", text, length);
      break;
    case kHostFacts:
      notify("lirex.diag.hostFacts", record(body, length, sizeof(lirex::HostFacts)).data(),
             sizeof(lirex::HostFacts));
      break;
    case kTransportFact:
      notify("lirex.diag.transport", record(body, length, sizeof(lirex::TransportFact)).data(),
             sizeof(lirex::TransportFact));
      break;
    case kLifecycleName:
      notify("lirex.diag.lifecycle", text, length);
      break;
    case kRuntimeReport:
      notify("lirex.runtimeDiagnostics", text, length);
      break;
    case kComponentState:
      restore(body, length, true);
      break;
    case kControllerState:
      restore(body, length, false);
      break;
    case kUiManifest: {
      char destination[64];
      lirex::uiManifestString(std::string(text, length), "buildTime", destination, sizeof destination);
      if (std::strlen(destination) >= sizeof destination - 1) std::abort();
      break;
    }
    default:
      break;
  }
  checkLimits();
  return 0;
}
