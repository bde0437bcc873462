// Everything the audio processor reads from outside, on arbitrary bytes: the
// component state stream, the controller's messages and a host block's
// parameter changes and notes. The first byte chooses the input; one
// processor lives across runs so that state built by earlier inputs is
// exercised too. Nothing may crash or read outside the bytes, every message
// the processor sends must have its form, and the state it then writes must
// read back.
#include "ids/message_ids.h"
#include "processor/processor.h"
#include "records/staged_bank.h"
#include "sdk/hosting/host_objects.h"
#include "sdk/hosting/process_data.h"
#include "state/state_reader.h"
#include "tools/harness/state_streams.h"

#include "public.sdk/source/common/memorystream.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

enum Input : uint8_t {
  kComponentState,
  kCcMap,
  kPadOverrides,
  kPresetLoaded,
  kBankRequest,
  kStageResourceSlot,
  kHostBlock,
  kInputCount,
};

constexpr int32 kMaxBlock = 512;

bool isRefusalName(const std::string& outcome) {
  for (uint32_t value = lirex::kBankMissing; value <= lirex::kBankInstrumentUnknown; ++value)
    if (outcome == lirex::runtimeBankOutcomeName(value)) return true;
  return false;
}

// The controller's end: checks the form of everything the processor sends.
class CheckingPeer : public IConnectionPoint {
 public:
  CheckingPeer() { FUNKNOWN_CTOR }
  virtual ~CheckingPeer() { FUNKNOWN_DTOR }
  DECLARE_FUNKNOWN_METHODS
  tresult PLUGIN_API connect(IConnectionPoint*) SMTG_OVERRIDE { return kResultOk; }
  tresult PLUGIN_API disconnect(IConnectionPoint*) SMTG_OVERRIDE { return kResultOk; }
  tresult PLUGIN_API notify(IMessage* message) SMTG_OVERRIDE {
    const void* data = nullptr;
    uint32 size = 0;
    if (message->getAttributes()->getBinary(lirex::message_id::kPayloadAttribute, data, size) != kResultOk)
      std::abort();
    const std::string payload(static_cast<const char*>(data), size);
    const std::string id = message->getMessageID();
    if (id == "lirex.runtimeBankResult") {
      // This engine accepts no bank: every reply names a refusal.
      const std::string outcome = payload.substr(0, payload.find('\n'));
      if (outcome == "ok" || outcome == payload || !isRefusalName(outcome)) std::abort();
    } else if (id == "lirex.runtimeDiagnostics") {
      if (payload.empty() || payload.front() != '{' || payload.back() != '}') std::abort();
    } else if (id == "lirex.componentState") {
      // Only a document the processor accepted is passed on.
      lirex::StateChunk chunk;
      if (!lirex::parseStateJson(payload.data(), payload.size(), chunk)) std::abort();
    } else if (id != "lirex.diag.hostFacts" || size != sizeof(lirex::HostFacts)) {
      std::abort();
    }
    return kResultOk;
  }
};
IMPLEMENT_FUNKNOWN_METHODS(CheckingPeer, IConnectionPoint, IConnectionPoint::iid)

// Restored hosted banks are looked up in a cache below the user's data
// folder, which fuzzing must leave alone: it gets a folder of its own,
// removed at exit.
std::string& temporaryDataHome() {
  static std::string folder = (std::filesystem::temp_directory_path() / "pendula-fuzz-XXXXXX").string();
  return folder;
}

void useTemporaryDataHome() {
  if (!::mkdtemp(temporaryDataHome().data())) std::abort();
  ::setenv("XDG_DATA_HOME", temporaryDataHome().c_str(), 1);
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(temporaryDataHome(), ignored);
  });
}

lirex::LirexProcessor& processor() {
  static lirex::LirexProcessor* instance = [] {
    useTemporaryDataHome();
    auto* created = new lirex::LirexProcessor();
    created->initialize(new pendula::hosting::HostApplication(u"fuzz"));
    created->connect(new CheckingPeer());
    ProcessSetup setup{kRealtime, kSample32, kMaxBlock, 48000.0};
    created->setupProcessing(setup);
    created->setActive(true);
    return created;
  }();
  return *instance;
}

void notify(const char* id, const void* bytes, size_t size) {
  auto message = owned(new pendula::hosting::HostMessage());
  message->setMessageID(id);
  message->getAttributes()->setBinary(lirex::message_id::kPayloadAttribute, bytes, static_cast<uint32>(size));
  const tresult result = processor().notify(message);
  if (std::strcmp(id, "lirex.stageResourceSlot") == 0 ? result != kResultFalse : result != kResultOk) std::abort();
}

template <typename T>
T take(const uint8_t*& at, const uint8_t* end) {
  T value{};
  const size_t count = static_cast<size_t>(end - at) < sizeof value ? static_cast<size_t>(end - at) : sizeof value;
  if (count == 0) return value;
  std::memcpy(&value, at, count);
  at += count;
  return value;
}

// A block whose length, parameter points and notes all come from the bytes,
// offsets, pitches, channels and values unchecked as a careless host sends them.
void processHostBlock(const uint8_t* at, const uint8_t* end) {
  static pendula::hosting::ProcessBuffers buffers(2, kMaxBlock + 1);
  pendula::hosting::ParameterChanges changes;
  pendula::hosting::EventList events;
  const int32 frames = take<uint16_t>(at, end) % (kMaxBlock + 2);
  while (at < end) {
    const uint8_t kind = take<uint8_t>(at, end);
    const auto offset = take<int16_t>(at, end);
    if (kind % 3 == 0) {
      changes.add(take<uint8_t>(at, end) % 24, offset, take<double>(at, end));
    } else {
      const auto pitch = take<int16_t>(at, end);
      const auto channel = take<int16_t>(at, end);
      if (kind % 3 == 1)
        events.addNoteOn(offset, pitch, take<float>(at, end), channel);
      else
        events.addNoteOff(offset, pitch, channel);
    }
  }
  processor().process(buffers.prepare(frames, &changes, &events));
}

// The state the processor writes now must read back, within its limits.
void checkState() {
  auto stream = owned(new MemoryStream());
  if (processor().getState(stream) != kResultOk) std::abort();
  lirex::StateChunk chunk;
  if (!lirex::parseStateJson(stream->getData(), static_cast<size_t>(stream->getSize()), chunk)) std::abort();
  if (!chunk.variation || *chunk.variation < 0 || *chunk.variation > 19) std::abort();
  if (chunk.padOverrides && chunk.padOverrides->size() > lirex::kMaxSamplerPadOverrides) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const auto input = static_cast<Input>(data[0] % kInputCount);
  // A heap copy, so that reading one byte past the input is caught.
  const std::vector<uint8_t> bytes(data + 1, data + size);
  const uint8_t* body = bytes.data();
  const size_t length = bytes.size();
  switch (input) {
    case kComponentState:
      processor().setState(pendula::harness::streamOf(body, length));
      break;
    case kCcMap:
      notify("lirex.ccMap", body, length);
      break;
    case kPadOverrides:
      notify("lirex.padOverrides", body, length);
      break;
    case kPresetLoaded:
      notify("lirex.diag.presetLoaded", body, length);
      break;
    case kBankRequest:
      notify("lirex.loadRuntimeBank", body, length);
      break;
    case kStageResourceSlot:
      notify("lirex.stageResourceSlot", body, length);
      break;
    case kHostBlock:
      processHostBlock(body, body + length);
      break;
    default:
      break;
  }
  checkState();
  return 0;
}
