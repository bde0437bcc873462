// LirexController::BankBridge: the narrow interface through which the bank
// control reaches its controller, the processor and the page.
#pragma once

#include "controller/bank_control.h"
#include "controller/lirex_controller.h"

namespace lirex {

class LirexController::BankBridge : public BankControlHost {
 public:
  explicit BankBridge(LirexController& owner) : controller(owner) {}

  void sendBankJson(const std::string& text) override;
  void editParam(uint32_t index, double plain) override;
  double readParam(uint32_t index) override;
  void requestRuntimeBank(const std::string& source, const std::string& path, const std::string& sha256,
                          const std::string& instrument) override;
  bool applyPadOverrides(const SamplerPadOverrides& overrides) override;
  void pickFolder() override;
  void notePresetSelected(const std::string& id, const std::string& name) override;

 private:
  LirexController& controller;
};

}  // namespace lirex
