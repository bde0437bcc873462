// The limits of a hosted-bank download and unpack. Shipped builds always use
// the defaults; tests shorten the time-outs and the caps and name the
// certificate of their loopback server through setHostedBankSettingsForTesting.
// Nothing here is read from the environment, and no setting turns
// certificate or host-name verification off.
#pragma once

#include <cstdint>
#include <string>

namespace lirex {

struct HostedBankSettings {
  // Trusted certificates (PEM file) for the transfer; empty: the system's
  // trust store. Linux only: macOS always trusts the system's store.
  std::string caFile;
  // Connecting, and any stretch without a byte arriving, may take this long.
  long requestTimeoutSeconds = 30;
  // The whole transfer may take this long.
  long totalTimeoutSeconds = 300;
  // The archive is held in memory to be hashed, so its size is bounded.
  uint64_t maxArchiveBytes = uint64_t{1} << 30;
  // Zip bombs: an archive may hold at most this many entries and unpack to
  // at most this many bytes. Sample packs barely compress, so real ones
  // stay far below both.
  uint64_t maxEntries = 100000;
  uint64_t maxUnpackedBytes = uint64_t{4} << 30;
  // Linux: the helper that downloads and unpacks is killed once unpacking
  // takes this long (a download ends by its own time-outs above).
  long unpackTimeoutSeconds = 600;
  // Linux, tests only: the helper's path; empty: the one beside the module.
  std::string helperProgram;
};

// [main-thread] The settings in force.
const HostedBankSettings& hostedBankSettings();

// [main-thread, tests only] Replaces the settings; pass HostedBankSettings{}
// to restore the defaults.
void setHostedBankSettingsForTesting(const HostedBankSettings& settings);

}  // namespace lirex
