// BankControl: the edit controller's side of sound packs.
//
// It turns the page's bank messages into requests to the audio processor,
// keeps the controller's picture of the runtime bank (source, active
// instrument, positionings and bank presets from the processor's last
// reply) and its copy of the pad overrides, applies bank presets to the
// parameters, and reports the whole picture to the page as
// "lirex.bankState". It reaches the controller, the processor and the page
// only through BankControlHost. Main thread only.
//
// A hosted bank is downloaded (or found in the cache) on this thread before
// its request goes out, so a first download blocks the controller until it
// ends or times out.
//
// In this product the engine refuses every staged bank and no bank is
// compiled in, so the page's preset list is the factory list and loads end
// in an error state; the paths are complete all the same.
#pragma once

#include "controller/bank_requests.h"
#include "records/sampler_pad_overrides.h"
#include "records/staged_bank.h"

#include <string>
#include <vector>

namespace lirex {

using BankControlPreset = StagedPreset;

class BankControlHost {
 public:
  virtual ~BankControlHost() = default;
  // Delivers a JSON text to the page (dropped without one).
  virtual void sendBankJson(const std::string& text) = 0;
  // Sets parameter index (0..20) to a plain value as a complete host edit.
  virtual void editParam(uint32_t index, double plain) = 0;
  // A parameter's plain value (0 for an index above 20).
  virtual double readParam(uint32_t index) = 0;
  // Asks the processor to load a pack; its reply arrives later.
  virtual void requestRuntimeBank(const std::string& source, const std::string& path, const std::string& sha256,
                                  const std::string& instrument) = 0;
  // Sends a pad override set to the processor; true when sent.
  virtual bool applyPadOverrides(const SamplerPadOverrides& overrides) = 0;
  // Asks the musician for a pack folder without waiting for the answer,
  // which comes back through BankControl::answerFolderPick (at once when
  // there is nothing to ask with).
  virtual void pickFolder() = 0;
  // Records that a bank preset was applied.
  virtual void notePresetSelected(const std::string& id, const std::string& name) = 0;
};

class BankControl {
 public:
  // host is borrowed and outlives the bank control.
  explicit BankControl(BankControlHost* host);

  // The page's requests. A request missing what it needs does nothing.
  // "lirex.getBankState": the bank state, reason "query".
  void handleBankStateQuery();
  void handleLoadBank(const BankLoadRequest& request);
  void handleLoadBankPreset(const BankPresetRequest& request);
  // Sends the set to the processor; only once it is sent does the control
  // keep it and report it.
  void handleSetPadOverrides(const PadOverridesRequest& request);
  // "lirex.pickFolder": asks the host for a folder; answerFolderPick then
  // answers the page with "lirex.folderPicked".
  void handlePickFolder();
  // The answer to a folder request: chosen with the folder in path,
  // otherwise a reason in error (empty when the musician cancelled).
  void answerFolderPick(bool chosen, const std::string& path, const std::string& error);

  // Builds and sends "lirex.bankState"; errorCode and requestedId may be
  // null (reason null means "query").
  void sendBankState(const char* reason, const char* errorCode = nullptr, const char* requestedId = nullptr);

  // Applies the processor's reply to a load request.
  void adoptRuntimeBankReply(const std::string& reply);

  // Forgets the runtime bank; the requested instrument, the selected preset
  // and the pad overrides stay.
  void clearRuntimeFacts();

  // Replaces the pad overrides with a restored set.
  void adoptRestoredPadOverrides(const SamplerPadOverrides& overrides);

  // Takes the bank reference of a restored state as the last request, for
  // a shell whose processor reloads it.
  void adoptRestoredRef(const std::string& source, const std::string& locator, const std::string& sha256,
                        const std::string& instrument, const std::string& presetId);

  // Answers a request for a compiled bank, which this build never contains.
  void handleCompiledBank(const std::string& id);

  const SamplerPadOverrides& padOverrides() const { return pads; }
  bool runtimeActive() const { return runtimeActive_; }
  const std::vector<BankControlPreset>& bankPresets() const { return presets; }

 private:
  void handleRuntimeBank(const std::string& source, std::string bankPath, const std::string& instrument,
                         const std::string& url, const std::string& sha256);
  void handleBankPreset(const std::string& id);

  BankControlHost* host;
  bool runtimeActive_ = false;
  std::string source;
  std::string locator;
  std::string sha256;
  std::string requestedInstrument;
  std::string instrumentId;
  std::string instrumentName;
  std::string instrumentList;
  std::vector<std::string> positionings;  // raw reply lines: id, name, list
  std::vector<BankControlPreset> presets;
  std::string selectedPresetId;
  SamplerPadOverrides pads;
};

}  // namespace lirex
