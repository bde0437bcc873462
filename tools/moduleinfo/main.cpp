// pendula-moduleinfo <bundle> <output>: writes the bundle's scan description
// from what its factory reports once loaded.
#include "tools/harness/module_info.h"
#include "sdk/hosting/module_loader.h"

#include "pendula/build_settings.h"

#include <cstdio>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
  // Wrong usage exits with 2, while a failed load or write exits with 1, so a calling script can
  // tell them apart.
  if (argc != 3) {
    std::fprintf(stderr, "usage: pendula-moduleinfo <bundle.vst3> <moduleinfo.json>\n");
    return 2;
  }
  std::string error;
  auto module = pendula::hosting::LoadedModule::load(argv[1], error);
  if (!module) {
    std::fprintf(stderr, "pendula-moduleinfo: %s\n", error.c_str());
    return 1;
  }
  std::string bundle = argv[1];
  while (bundle.size() > 1 && bundle.back() == '/') bundle.pop_back();
  // Without a slash find_last_of gives npos, and adding 1 wraps to 0, so the whole text is the
  // name. "out/Foo.vst3/" ends up as "Foo".
  std::string name = bundle.substr(bundle.find_last_of('/') + 1);
  // The size test keeps a bundle called just ".vst3" from getting an empty name.
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0) name.resize(name.size() - 5);

  const std::string text = pendula::harness::describeModuleInfo(module->factory(), name, PENDULA_VERSION_STRING);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::fprintf(stderr, "pendula-moduleinfo: cannot write %s\n", argv[2]);
    return 1;
  }
  return 0;
}
