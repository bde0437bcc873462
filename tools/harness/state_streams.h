// Memory streams as hosts use them to save and restore a plug-in's state:
// a stream holding given bytes, read from its start, and the bytes a
// stream holds.
#pragma once

#include "public.sdk/source/common/memorystream.h"
#include "pluginterfaces/base/smartpointer.h"
#include "pluginterfaces/vst/ivstcomponent.h"

#include <cstddef>
#include <optional>
#include <string>

namespace pendula::harness {

Steinberg::IPtr<Steinberg::MemoryStream> streamOf(const void* data, std::size_t size);
Steinberg::IPtr<Steinberg::MemoryStream> streamOf(const std::string& bytes);
std::string contents(Steinberg::MemoryStream& stream);

// The component's state, or nothing when getState fails.
std::optional<std::string> componentStateOf(Steinberg::Vst::IComponent& component);
// setState with the given bytes.
Steinberg::tresult restoreComponentState(Steinberg::Vst::IComponent& component, const std::string& bytes);

}  // namespace pendula::harness
