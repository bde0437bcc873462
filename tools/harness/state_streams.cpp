/*
 * Wraps bytes in reference-counted memory streams and copies them out again, so state can be saved
 * from a component and handed back.
 */
#include "tools/harness/state_streams.h"

using namespace Steinberg;

namespace pendula::harness {

IPtr<MemoryStream> streamOf(const void* data, std::size_t size) {
  auto stream = owned(new MemoryStream());
  int32 written = 0;
  if (size > 0) stream->write(const_cast<void*>(data), static_cast<int32>(size), &written);
  // Writing leaves the position at the end, where a reader would find nothing, so it is moved back
  // to the start.
  stream->seek(0, IBStream::kIBSeekSet, nullptr);
  return stream;
}

IPtr<MemoryStream> streamOf(const std::string& bytes) { return streamOf(bytes.data(), bytes.size()); }

std::string contents(MemoryStream& stream) {
  // The length comes from the stream and not from a terminator, so zeros inside binary state
  // survive.
  return std::string(stream.getData(), static_cast<std::size_t>(stream.getSize()));
}

std::optional<std::string> componentStateOf(Vst::IComponent& component) {
  auto stream = owned(new MemoryStream());
  if (component.getState(stream) != kResultOk) return std::nullopt;
  return contents(*stream);
}

tresult restoreComponentState(Vst::IComponent& component, const std::string& bytes) {
  return component.setState(streamOf(bytes));
}

}  // namespace pendula::harness
