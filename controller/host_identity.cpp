/*
 * Asks the host context for its application interface, stores the name it gives as ASCII and
 * derives the validator class from that stored text, so the two fields agree.
 */
#include "controller/host_identity.h"

#include "diagnostics/bounded_text.h"

#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

#include <cstring>

using namespace Steinberg;

namespace lirex {

// Matching is case-sensitive and the order matters: "clap-validator" also contains "validator", so
// it must be tested before the general case to give 2 rather than 4.
uint8_t validatorHostForName(const char* name) {
  if (!name) return 0;
  const auto contains = [name](const char* part) { return std::strstr(name, part) != nullptr; };
  if (contains("pluginval") || contains("Pluginval")) return 1;
  if (contains("auval")) return 3;
  if (contains("clap-validator") || contains("clap_validator")) return 2;
  if (contains("Validator") || contains("validator")) return 4;
  if (contains("Lirex") || contains("lirex")) return 5;
  return 0;
}

void captureHostIdentity(FUnknown* context, HostFacts& facts) {
  if (!context) return;
  Vst::IHostApplication* host = nullptr;
  if (context->queryInterface(Vst::IHostApplication::iid, reinterpret_cast<void**>(&host)) != kResultOk || !host)
    return;
  Vst::String128 name{};
  if (host->getName(name) == kResultOk) {
    char ascii[sizeof facts.hostName] = {};
    UString(name, 128).toAscii(ascii, sizeof ascii);
    setFieldText(facts.hostName, ascii);
    facts.validatorHost = validatorHostForName(facts.hostName);
  }
  // Gives back the reference queryInterface added, whether or not the host named itself.
  host->release();
}

}  // namespace lirex
