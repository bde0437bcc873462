// The host's processing configuration as the processor reports it to the
// controller ("lirex.diag.hostFacts"): the stored processing setup, the
// latency the processor reports and its audio buses. Main thread.
#pragma once

#include "diagnostics/host_facts.h"

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "public.sdk/source/vst/vstbus.h"

namespace lirex {

struct HostFactsSource {
  const Steinberg::Vst::ProcessSetup& setup;
  Steinberg::uint32 latencySamples;
  const Steinberg::Vst::BusList& audioInputs;
  const Steinberg::Vst::BusList& audioOutputs;
};

// Refills facts from the source. The host's name, version and validator are
// not the processor's to know: they carry over from the record as it was; the
// path is emptied and everything else starts afresh.
void captureHostFacts(HostFacts& facts, const HostFactsSource& source);

}  // namespace lirex
