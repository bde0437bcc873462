// SoundPackHooks: the kernel engine's side of sound packs and pad overrides,
// every hook of it in one place.
//
// Why they exist in an instrument that plays no samples: the engine is shared
// by a family of instruments, some of which do. Those hold a staged runtime
// bank here, recall a compiled bank a project names, hand pad-override sets to
// their audio thread and shape every note-on velocity. This instrument keeps
// the same hooks, inert in a fixed way, so that everything around them (the
// processor's bank requests, the state document, the page's sound-pack panel)
// runs the same paths and gives the same answers as in its siblings: it has
// no compiled banks and no room for sample content, so every runtime bank is
// refused and a bank a restored state names is reported missing; pad-override
// sets are accepted and kept (the component state writes them back) though
// nothing on the audio path reads them; and its catalogue has no velocity
// controls, so velocities pass unchanged. A sampler product fills these in;
// nothing else of the engine changes for it.
//
// Threads: the bank and pad-override hooks run on the main thread, never
// during processBlock; resolveSamplerVelocity and the *_rt functions on the
// audio thread. The published pad-override set is where the two meet.
#pragma once

#include "engine/pad_override_publisher.h"
#include "engine/param_targets.h"
#include "engine/sampler_velocity.h"
#include "records/runtime_diagnostic.h"
#include "records/sampler_pad_overrides.h"
#include "records/staged_bank.h"

#include <cstdint>
#include <memory>
#include <string_view>

namespace lirex {

// Outcomes of recalling a compiled bank named by a restored state.
enum SampleBankRecall : uint32_t {
  kRecallNoBank = 0,          // the state names no bank
  kRecallBankNotInBuild = 2,  // this build does not contain it
};

class SoundPackHooks {
 public:
  // The hooks record into ring and read the parameter targets; both belong
  // to the engine and outlive the hooks.
  SoundPackHooks(lirex_runtime_diagnostic_ring& ring, const ParamTargets& targets) : ring_(ring), targets_(targets) {}
  SoundPackHooks(const SoundPackHooks&) = delete;
  SoundPackHooks& operator=(const SoundPackHooks&) = delete;

  // [audio-thread] Applied to every note-on velocity by pushNoteOn.
  double resolveSamplerVelocity(int32_t note, double velocity) noexcept {
    return velocity_.resolve(targets_, note, velocity);
  }

  // [main-thread] from here on.
  // Always false: no compiled banks.
  bool requestSampleBankIndex(uint32_t index);
  // kRecallBankNotInBuild (and a code-27 record) when the restored state
  // names a bank, else kRecallNoBank. bankId is the id of the bank the state
  // names, empty when it names none.
  uint32_t recallSampleBank(std::string_view bankId);
  void unloadSampleBankContent() {}
  // Records kRecallBankNotInBuild (code 27); any other outcome records nothing.
  void recordBankRecallFailure(uint32_t outcome, const char* bankId);
  // Always refused: false, and the runtime bank stays empty.
  bool publishRuntimeBank(std::shared_ptr<const StagedBank> bank);
  void recordRuntimeBankFailure(uint32_t outcome, const char* message, const char* source);
  std::shared_ptr<const StagedBank> runtimeBank() const { return runtimeBank_; }
  // False, keeping the current set, for a set the engine cannot accept.
  bool publishSamplerPadOverrides(const SamplerPadOverrides& set);
  void refreshSamplerPadVelocitySensitivity(const SamplerPadOverrides& overrides, const StagedBank* bank) {
    velocity_.refreshSensitivity(overrides, bank);
  }
  // The set last accepted (what the component state writes back); null until then.
  std::shared_ptr<const SamplerPadOverrides> samplerPadOverrides() const { return padOverrides_.current(); }
  uint32_t samplerPadOverrideGeneration() const noexcept { return padOverrides_.generation(); }

  // [audio-thread] A real-time reader's side of the published set.
  const SamplerPadOverrides* publishedSamplerPadOverrides_rt() const noexcept { return padOverrides_.published_rt(); }
  void announceSamplerPadOverridesInUse_rt(const SamplerPadOverrides* set) noexcept {
    padOverrides_.announceInUse_rt(set);
  }

 protected:
  // [main-thread] Every setup restarts the velocity variation's sequence.
  void restartVelocityVariation() noexcept { velocity_.resetRandom(); }

 private:
  lirex_runtime_diagnostic_ring& ring_;
  const ParamTargets& targets_;
  std::shared_ptr<const StagedBank> runtimeBank_;  // always empty in this product
  PadOverridePublisher padOverrides_;
  SamplerVelocity velocity_;
};

}  // namespace lirex
