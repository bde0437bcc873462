#include "tests/integration/processor_test_support.h"

#include "sdk/hosting/host_objects.h"

#include "public.sdk/source/common/memorystream.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::testing {

RecordingPeer::RecordingPeer() { FUNKNOWN_CTOR }
RecordingPeer::~RecordingPeer() { FUNKNOWN_DTOR }
IMPLEMENT_FUNKNOWN_METHODS(RecordingPeer, IConnectionPoint, IConnectionPoint::iid)

tresult PLUGIN_API RecordingPeer::notify(IMessage* message) {
  Received entry;
  entry.id = message->getMessageID() ? message->getMessageID() : "";
  if (IAttributeList* attributes = message->getAttributes()) {
    const void* data = nullptr;
    uint32 size = 0;
    if (attributes->getBinary("json", data, size) == kResultOk) entry.json.emplace(static_cast<const char*>(data), size);
  }
  received.push_back(entry);
  return kResultOk;
}

std::vector<RecordingPeer::Received> RecordingPeer::withId(const std::string& id) const {
  std::vector<Received> found;
  for (const Received& entry : received)
    if (entry.id == id) found.push_back(entry);
  return found;
}

tresult sendToConnection(IConnectionPoint& to, const char* id, const std::optional<std::string>& json,
                         std::optional<int64> reset) {
  auto message = owned(new hosting::HostMessage());
  message->setMessageID(id);
  if (json) message->getAttributes()->setBinary("json", json->data(), static_cast<uint32>(json->size()));
  if (reset) message->getAttributes()->setInt("reset", *reset);
  return to.notify(message);
}

std::optional<std::string> stateOf(IComponent& component) {
  auto stream = owned(new MemoryStream());
  if (component.getState(stream) != kResultOk) return std::nullopt;
  return std::string(stream->getData(), static_cast<size_t>(stream->getSize()));
}

tresult restoreState(IComponent& component, const std::string& bytes) {
  auto stream = owned(new MemoryStream());
  int32 written = 0;
  if (!bytes.empty()) stream->write(const_cast<char*>(bytes.data()), static_cast<int32>(bytes.size()), &written);
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  return component.setState(stream);
}

std::vector<float> renderPhrase(IAudioProcessor& processor, int32 blockFrames, int blocks,
                                IParameterChanges* firstBlockChanges) {
  constexpr int16 kPitch = 57;
  constexpr float kVelocity = 0.8f;
  hosting::ProcessBuffers buffers(2, blockFrames);
  hosting::EventList events;
  std::vector<float> left;
  std::vector<float> right;
  for (int block = 0; block < blocks; ++block) {
    events.clear();
    if (block == 0) events.addNoteOn(0, kPitch, kVelocity);
    if (block == blocks / 2) events.addNoteOff(blockFrames / 2, kPitch);
    processor.process(buffers.prepare(blockFrames, block == 0 ? firstBlockChanges : nullptr, &events));
    left.insert(left.end(), buffers.output(0), buffers.output(0) + blockFrames);
    right.insert(right.end(), buffers.output(1), buffers.output(1) + blockFrames);
  }
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

}  // namespace pendula::testing
