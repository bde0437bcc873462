/*
 * Holds one shared settings record, built with the defaults on first use and replaced whole by the
 * test setter.
 */
#include "banks/hosted_bank_settings.h"

namespace lirex {
namespace {

HostedBankSettings& settingsInForce() {
  static HostedBankSettings settings;
  return settings;
}

}  // namespace

const HostedBankSettings& hostedBankSettings() { return settingsInForce(); }

void setHostedBankSettingsForTesting(const HostedBankSettings& settings) { settingsInForce() = settings; }

}  // namespace lirex
