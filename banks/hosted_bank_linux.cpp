// Linux: the per-user data folder of the XDG base directory rules.
#include "banks/hosted_bank_platform.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace lirex::hosted {
namespace {

// getpwuid_r's advice when sysconf gives no size.
constexpr size_t kFallbackPasswdBufferSize = 16384;

std::string homeFolder() {
  const char* home = std::getenv("HOME");
  if (home && home[0] == '/') return home;
  const long suggested = sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<size_t>(suggested) : kFallbackPasswdBufferSize);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found || !found->pw_dir ||
      found->pw_dir[0] != '/') {
    return {};
  }
  return found->pw_dir;
}

}  // namespace

std::string userDataFolder() {
  // A relative XDG_DATA_HOME is invalid and ignored, as the rules ask.
  const char* dataHome = std::getenv("XDG_DATA_HOME");
  if (dataHome && dataHome[0] == '/') return dataHome;
  const std::string home = homeFolder();
  return home.empty() ? std::string() : home + "/.local/share";
}

}  // namespace lirex::hosted
