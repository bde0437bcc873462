// The engine's side of sound packs and pad overrides, as this instrument has
// it: no compiled banks, no room for sample content, so every runtime bank is
// refused and a bank named by a restored state is reported missing; pad-
// override sets are kept and published but nothing on the audio path reads
// them. Main thread only.
#include "engine/kernel_engine.h"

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

bool KernelEngine::requestSampleBankIndex(uint32_t /*index*/) { return false; }

uint32_t KernelEngine::recallSampleBank(std::string_view bankId) {
  if (bankId.empty()) return kRecallNoBank;
  const std::string id(bankId);
  recordBankRecallFailure(kRecallBankNotInBuild, id.c_str());
  return kRecallBankNotInBuild;
}

void KernelEngine::recordBankRecallFailure(uint32_t outcome, const char* bankId) {
  if (outcome != kRecallBankNotInBuild && outcome != kRecallHashDiffers) return;
  const bool missing = outcome == kRecallBankNotInBuild;
  char detail[kFormatBytes];
  std::snprintf(detail, sizeof detail, "{\"bank\":\"%s\",\"banks\":%u}", bankId ? bankId : "", kCompiledBanks);
  recordDiagnostic(missing ? kDiagnosticBankMissing : kDiagnosticBankHashMismatch, kSeverityError, kPhaseState,
                   missing ? "state recall named a bank this build does not contain; parameters kept, output silent, "
                             "no bank substituted"
                           : "state recall named a bank whose manifest hash differs from the one compiled in; "
                             "parameters kept, output silent",
                   detail);
}

bool KernelEngine::publishRuntimeBank(std::shared_ptr<const StagedBank> /*bank*/) { return false; }

void KernelEngine::recordRuntimeBankFailure(uint32_t outcome, const char* message, const char* source) {
  if (outcome == kBankOk) return;
  const char* name = runtimeBankOutcomeName(outcome);
  char text[kFormatBytes];
  std::snprintf(text, sizeof text, "runtime bank load refused (%s): %s", name, message ? message : "");
  char detail[kFormatBytes];
  std::snprintf(detail, sizeof detail, "{\"reason\":\"%s\",\"source\":\"%s\"}", name, source ? source : "");
  recordDiagnostic(outcome == kBankHashMismatch ? kDiagnosticBankHashMismatch : kDiagnosticBankMissing,
                   kSeverityError, kPhaseLoad, text, detail);
}

bool KernelEngine::publishSamplerPadOverrides(const SamplerPadOverrides& set) {
  if (!PadOverridePublisher::acceptable(set)) return false;
  padOverrides_.publish(set);
  refreshSamplerPadVelocitySensitivity(*padOverrides_.current(), runtimeBank_.get());
  padOverrides_.releaseRetired();
  padOverrides_.advanceGeneration();
  return true;
}

}  // namespace lirex
