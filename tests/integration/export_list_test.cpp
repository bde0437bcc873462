// The module exports exactly the functions hosts and diagnostic tools call:
// the factory, the module entry, the kernel entry points and the lirex-named
// external functions. Anything else leaking out could clash with other
// plug-ins loaded into the same host. On Linux it also brings no network,
// TLS or archive library into the host: those live in the hosted-bank
// helper beside it.
#include "banks/hosted_bank_exchange.h"
#include "tests/integration/bundle_environment.h"
#include "sdk/hosting/module_loader.h"

#include "pendula/build_settings.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <vector>
#include <sstream>
#include <string>

namespace {

// Lines of a command's standard output.
std::vector<std::string> commandLines(const std::string& command) {
  std::vector<std::string> lines;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return lines;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) lines.emplace_back(line);
  pclose(pipe);
  return lines;
}

#if defined(__APPLE__)
// A Mach-O bundle's external defined symbols are its exports; their names
// carry a leading underscore.
constexpr const char* kNmOptions = " -g --defined-only --format=posix '";
constexpr const char* kSymbolPrefix = "_";
const char* const kModuleEntryFunctions[] = {"GetPluginFactory", "bundleEntry", "bundleExit"};
#else
constexpr const char* kNmOptions = " -D --defined-only --format=posix '";
constexpr const char* kSymbolPrefix = "";
const char* const kModuleEntryFunctions[] = {"GetPluginFactory", "ModuleEntry", "ModuleExit"};
#endif

std::set<std::string> exportedSymbols(const std::string& library) {
  std::set<std::string> symbols;
  for (const std::string& line : commandLines(std::string(PENDULA_NM) + kNmOptions + library + "'")) {
    std::istringstream fields(line);
    std::string name, type;
    fields >> name >> type;
    if (name.rfind(kSymbolPrefix, 0) == 0) name.erase(0, std::strlen(kSymbolPrefix));
    if (!name.empty()) symbols.insert(name);
  }
  return symbols;
}

// Suffixes only: the test puts PENDULA_KERNEL_PREFIX before each. They are both allowed and
// required, so adding or removing a kernel entry point means changing this table too.
const char* const kKernelEntryPoints[] = {"set_panic_sink", "runtime_init", "abi_version", "collect",
                                          "create",         "destroy",      "input_view",  "output_view",
                                          "push_event",     "process",      "reset"};

// Full names, allowed but not required: the test passes when one of them is absent.
const char* const kExternalFunctions[] = {
    "lirexDiagnosticBridgeAbiVersion", "lirexInstallDiagnosticBridgeSink", "lirexDeliverDiagnosticBridgeMessage",
    "lirexTickDiagnosticCadence",      "lirexPluginUiRootForDiagnostics",  "lirexStartCadenceClock",
    "lirexStopCadenceClock",           "lirexCreateBridgedWebView",        "lirexDetachBridgedWebView",
    "lirexUiRootForImageAddress"};

TEST(ExportList, OnlyTheModuleInterface) {
  const std::string library = pendula::hosting::bundleLibraryPath(pendula::testing::bundlePath());
  const std::set<std::string> symbols = exportedSymbols(library);
  ASSERT_FALSE(symbols.empty()) << "no symbols read from " << library;

  std::set<std::string> allowed(std::begin(kModuleEntryFunctions), std::end(kModuleEntryFunctions));
  for (const char* suffix : kKernelEntryPoints) allowed.insert(std::string(PENDULA_KERNEL_PREFIX) + suffix);
  for (const char* name : kExternalFunctions) allowed.insert(name);

  for (const std::string& symbol : symbols) EXPECT_TRUE(allowed.count(symbol)) << "unexpected export " << symbol;
  for (const char* required : kModuleEntryFunctions)
    EXPECT_TRUE(symbols.count(required)) << "missing export " << required;
  for (const char* suffix : kKernelEntryPoints) {
    const std::string required = std::string(PENDULA_KERNEL_PREFIX) + suffix;
    EXPECT_TRUE(symbols.count(required)) << "missing kernel entry point " << required;
  }
}

#if !defined(__APPLE__)
// Libraries of https, TLS and archives, and what libcurl brings with it, by
// the start of their file names.
const char* const kHelperOnlyLibraries[] = {"libcurl",  "libarchive", "libssl",         "libgnutls",
                                            "libnghttp2", "libssh2",  "libldap",        "libgssapi_krb5",
                                            "libkrb5",  "librtmp",    "libpsl",         "libidn2"};

bool isHelperOnly(const std::string& path) {
  const std::string name = path.substr(path.rfind('/') + 1);
  for (const char* prefix : kHelperOnlyLibraries) {
    if (name.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

TEST(ExportList, NoNetworkTlsOrArchiveLibraryComesWithTheModule) {
  const std::string library = pendula::hosting::bundleLibraryPath(pendula::testing::bundlePath());
  std::vector<std::string> needed;
  for (const std::string& line : commandLines(std::string(PENDULA_READELF) + " -d '" + library + "'")) {
    // " 0x... (NEEDED)  Shared library: [libc.so.6]"
    const size_t name = line.find('[');
    if (line.find("(NEEDED)") != std::string::npos && name != std::string::npos)
      needed.push_back(line.substr(name + 1, line.find(']', name) - name - 1));
  }
  ASSERT_FALSE(needed.empty()) << "no dynamic section read from " << library;
  for (const std::string& name : needed) EXPECT_FALSE(isHelperOnly(name)) << library << " links " << name;

  // Opened as a host opens it, nothing it loads indirectly is one either.
  std::string error;
  const auto loaded = pendula::hosting::LoadedModule::load(pendula::testing::bundlePath(), error);
  ASSERT_TRUE(loaded && loaded->factory()) << error;
  std::ifstream maps("/proc/self/maps");
  std::string line;
  std::set<std::string> helperOnly;
  bool sawModule = false;
  while (std::getline(maps, line)) {
    const size_t path = line.find('/');
    if (path == std::string::npos) continue;
    sawModule = sawModule || line.find(library.substr(library.rfind('/'))) != std::string::npos;
    if (isHelperOnly(line.substr(path))) helperOnly.insert(line.substr(path));
  }
  for (const std::string& path : helperOnly) ADD_FAILURE() << "mapped into the host: " << path;
  EXPECT_TRUE(sawModule) << "the module is not among the mapped files";
  // They come with the helper, which the module runs from beside itself.
  const std::string helper = library.substr(0, library.rfind('/') + 1) + lirex::hosted::kHostedBankHelperName;
  EXPECT_EQ(access(helper.c_str(), X_OK), 0) << helper << " is missing or not executable";
}
#endif

}  // namespace
