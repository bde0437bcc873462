// Loading a module as a host does: the binary found inside the bundle folder
// however the folder is named, and a clear reason for every refusal.
#include "tests/integration/bundle_environment.h"
#include "sdk/hosting/module_loader.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using pendula::hosting::bundleLibraryPath;
using pendula::hosting::LoadedModule;

namespace {

// Loads good and deliberately broken bundles through LoadedModule::load and checks both of its
// results: a module on success, or null with the reason left in the caller's error string. The
// good bundle comes from the test environment; the fixture builds the broken ones in a temporary
// folder and deletes them afterwards. Expected binary paths come from bundleLibraryPath, so they
// are not spelled out here.
TEST(ModuleLoader, LoadsTheBundleWithOrWithoutATrailingSlash) {
  for (const std::string& path : {pendula::testing::bundlePath(), pendula::testing::bundlePath() + "/"}) {
    std::string error;
    const auto module = LoadedModule::load(path, error);
    ASSERT_TRUE(module) << path << ": " << error;
    EXPECT_EQ(module->libraryPath(), bundleLibraryPath(pendula::testing::bundlePath())) << path;
    EXPECT_NE(module->factory(), nullptr);
    EXPECT_NE(module->symbol("GetPluginFactory"), nullptr);
    EXPECT_EQ(module->symbol("noSuchExport"), nullptr);
  }
}

class BrokenBundles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time out of each other's folders.
    root = fs::temp_directory_path() / ("pendula-loader-" + std::to_string(::getpid()));
    fs::create_directories(root / "Empty.vst3" / "Contents");
    const fs::path garbage = bundleLibraryPath((root / "Garbage.vst3").string());
    fs::create_directories(garbage.parent_path());
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // test loads it.
    std::ofstream(garbage) << "not a loadable binary";
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
};

TEST_F(BrokenBundles, EachRefusalSaysWhy) {
  const struct {
    fs::path path;
    std::string reason;
  } cases[] = {
      {root / "Missing.vst3", "no module at " + (root / "Missing.vst3").string()},
      {root / "Empty.vst3", "no module at " + bundleLibraryPath((root / "Empty.vst3").string())},
      {root / "Garbage.vst3", "cannot load "},
  };
  for (const auto& row : cases) {
    std::string error;
    EXPECT_EQ(LoadedModule::load(row.path.string(), error), nullptr) << row.path;
    // rfind with position 0 can match only at the start, so the reason is a required prefix and
    // text after "cannot load " stays free.
    EXPECT_EQ(error.rfind(row.reason, 0), 0u) << row.path << ": " << error;
  }
}

}  // namespace
