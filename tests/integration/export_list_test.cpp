// The module exports exactly the functions hosts and diagnostic tools call:
// the factory, the module entry, the kernel entry points and the lirex-named
// external functions. Anything else leaking out could clash with other
// plug-ins loaded into the same host.
#include "tests/integration/bundle_environment.h"
#include "sdk/hosting/module_loader.h"

#include "pendula/build_settings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <iterator>
#include <set>
#include <sstream>
#include <string>

namespace {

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
  const std::string command = std::string(PENDULA_NM) + kNmOptions + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return symbols;
  char line[1024];
  while (std::fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string name, type;
    fields >> name >> type;
    if (name.rfind(kSymbolPrefix, 0) == 0) name.erase(0, std::strlen(kSymbolPrefix));
    if (!name.empty()) symbols.insert(name);
  }
  pclose(pipe);
  return symbols;
}

const char* const kKernelEntryPoints[] = {"set_panic_sink", "runtime_init", "abi_version", "collect",
                                          "create",         "destroy",      "input_view",  "output_view",
                                          "push_event",     "process",      "reset"};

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

}  // namespace
