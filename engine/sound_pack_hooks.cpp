// The sound-pack and pad-override hooks as this instrument has them
// (sound_pack_hooks.h says why they exist). Main thread only.
#include "engine/sound_pack_hooks.h"

#include <cstdio>
#include <string>

namespace lirex {

namespace {
// This build compiles no banks in.
constexpr unsigned kCompiledBanks = 0;
// Room beyond a record's fields, so the ring (not snprintf) cuts long texts,
// at a character boundary.
constexpr size_t kFormatBytes = 512;
}  // namespace

bool SoundPackHooks::requestSampleBankIndex(uint32_t /*index*/) { return false; }

uint32_t SoundPackHooks::recallSampleBank(std::string_view bankId) {
  if (bankId.empty()) return kRecallNoBank;
  const std::string id(bankId);
  recordBankRecallFailure(kRecallBankNotInBuild, id.c_str());
  return kRecallBankNotInBuild;
}

void SoundPackHooks::recordBankRecallFailure(uint32_t outcome, const char* bankId) {
  if (outcome != kRecallBankNotInBuild) return;
  char detail[kFormatBytes];
  std::snprintf(detail, sizeof detail, "{\"bank\":\"%s\",\"banks\":%u}", bankId ? bankId : "", kCompiledBanks);
  appendRuntimeDiagnostic(ring_, kDiagnosticBankMissing, kSeverityError, kPhaseState,
                          "state recall named a bank this build does not contain; parameters kept, output silent, "
                          "no bank substituted",
                          detail);
}

bool SoundPackHooks::publishRuntimeBank(std::shared_ptr<const StagedBank> /*bank*/) { return false; }

void SoundPackHooks::recordRuntimeBankFailure(uint32_t outcome, const char* message, const char* source) {
  if (outcome == kBankOk) return;
  const char* name = runtimeBankOutcomeName(outcome);
  char text[kFormatBytes];
  std::snprintf(text, sizeof text, "runtime bank load refused (%s): %s", name, message ? message : "");
  char detail[kFormatBytes];
  std::snprintf(detail, sizeof detail, "{\"reason\":\"%s\",\"source\":\"%s\"}", name, source ? source : "");
  appendRuntimeDiagnostic(ring_, outcome == kBankHashMismatch ? kDiagnosticBankHashMismatch : kDiagnosticBankMissing,
                          kSeverityError, kPhaseLoad, text, detail);
}

bool SoundPackHooks::publishSamplerPadOverrides(const SamplerPadOverrides& set) {
  if (!PadOverridePublisher::acceptable(set)) return false;
  padOverrides_.publish(set);
  refreshSamplerPadVelocitySensitivity(*padOverrides_.current(), runtimeBank_.get());
  padOverrides_.releaseRetired();
  padOverrides_.advanceGeneration();
  return true;
}

}  // namespace lirex
