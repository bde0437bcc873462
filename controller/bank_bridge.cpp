#include "controller/bank_bridge.h"

#include "banks/runtime_bank_reply.h"
#include "banks/sampler_pad_overrides_json.h"
#include "editor/page_script.h"
#include "ids/message_ids.h"

using namespace Steinberg;

namespace lirex {

void LirexController::BankBridge::sendBankJson(const std::string& text) { controller.pageBridge.send(text); }

void LirexController::BankBridge::editParam(uint32_t index, double plain) {
  // The index serves both as table position and as parameter id, so it is checked before either
  // use.
  if (index >= LIREX_PARAM_COUNT) return;
  controller.editParameter(index, lirex_param_normalize(LIREX_PARAMS[index], plain));
}

double LirexController::BankBridge::readParam(uint32_t index) {
  if (index >= LIREX_PARAM_COUNT) return 0;
  return lirex_param_denormalize(LIREX_PARAMS[index], controller.getParamNormalized(index));
}

void LirexController::BankBridge::requestRuntimeBank(const std::string& source, const std::string& path,
                                                     const std::string& sha256, const std::string& instrument) {
  // The four fields travel as one text separated by line feeds, in this fixed order.
  const std::string request = source + "\n" + path + "\n" + sha256 + "\n" + instrument;
  // Without a message the processor never answers, so answer for it.
  if (controller.sendToProcessor(message_id::kLoadRuntimeBank, &request) == kOutOfMemory)
    controller.bankControl.adoptRuntimeBankReply(encodeRuntimeBankReply(nullptr, path, nullptr));
}

bool LirexController::BankBridge::applyPadOverrides(const SamplerPadOverrides& overrides) {
  std::string text;
  writeSamplerPadOverridesJson(text, overrides);
  // Applying a restored state adopts the overrides in the bank control only when this returns
  // true.
  return controller.sendToProcessor(message_id::kPadOverrides, &text) == kResultOk;
}

// Only an open editor can show a folder chooser; without one (no editor, or
// an external diagnostic host) the page is told at once.
void LirexController::BankBridge::pickFolder() {
  if (controller.folderChooser) controller.folderChooser();
  else controller.bankControl.answerFolderPick(false, {}, "this build has no folder picker");
}

void LirexController::BankBridge::notePresetSelected(const std::string& id, const std::string& name) {
  controller.presets.noteBankPreset(id, name);
  controller.lifecycleFeed.record(DiagnosticLifecycleKind::PresetLoaded, -1)
      .addString("id", id.c_str())
      .addString("name", name.c_str())
      .addString("origin", "bank");
  // Publishing comes after the strings are added, so the record goes out with its id, name and
  // origin.
  controller.lifecycleFeed.publishLast();
  controller.sendToProcessor(message_id::kPresetLoaded, &id);
}

void LirexController::setFolderChooser(FolderChooser chooser) { folderChooser = std::move(chooser); }

void LirexController::onFolderChosen(const std::optional<std::string>& folder) {
  if (!folder) bankControl.answerFolderPick(false, {}, {});
  // The page can neither show nor send back a path that is not UTF-8 text.
  else if (!isUtf8Text(*folder)) bankControl.answerFolderPick(false, {}, "the chosen folder's path is not UTF-8 text");
  else bankControl.answerFolderPick(true, *folder, {});
}

}  // namespace lirex
