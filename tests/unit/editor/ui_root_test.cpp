// Finding the UI bundle beside a module image: Contents/<arch>/<module>
// gives Contents/Resources/ui, standardised, and only when it is a folder.
#include "diagnostics/module_image.h"
#include "editor/ui_root.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace lirex {
namespace {

namespace fs = std::filesystem;

// Gives each test a bundle folder with an architecture folder but no Resources, so a test adds
// just the part it is about.
class BundleFolder : public ::testing::Test {
 protected:
  void SetUp() override {
    root = fs::temp_directory_path() / ("pendula-ui-root-" + std::to_string(::getpid()));
    fs::create_directories(root / "Pendula.vst3" / "Contents" / "x86_64-linux");
    // The module file is never created; only its path is used, so the lookup has to work from the
    // path's text and the folders around it.
    image = (root / "Pendula.vst3" / "Contents" / "x86_64-linux" / "Pendula.so").string();
  }
  void TearDown() override { fs::remove_all(root); }
  fs::path root;
  std::string image;
};

TEST_F(BundleFolder, FindsTheUiFolder) {
  const fs::path ui = root / "Pendula.vst3" / "Contents" / "Resources" / "ui";
  fs::create_directories(ui);
  EXPECT_EQ(uiRootForImagePath(image), ui.string());

  // Redundant separators, "." and ".." are standardised away.
  const std::string untidy = root.string() + "//Pendula.vst3/./Contents/x86_64-linux/../x86_64-linux/Pendula.so";
  EXPECT_EQ(uiRootForImagePath(untidy), ui.string());
}

TEST_F(BundleFolder, NoUiFolderOrAFileInItsPlace) {
  // Here even Resources is absent; the second check below has Resources, with a regular file named
  // ui inside.
  EXPECT_EQ(uiRootForImagePath(image), std::nullopt);
  fs::create_directories(root / "Pendula.vst3" / "Contents" / "Resources");
  std::ofstream(root / "Pendula.vst3" / "Contents" / "Resources" / "ui") << "not a folder";
  EXPECT_EQ(uiRootForImagePath(image), std::nullopt);
  EXPECT_EQ(uiRootForImagePath(""), std::nullopt);
}

TEST(ModuleImage, TheLoaderKnowsOurOwnCode) {
  // The address of a function serves as a place inside the loaded image, from which the loader can
  // tell the file.
  const std::string self = moduleImagePath(reinterpret_cast<const void*>(&moduleImagePath));
  ASSERT_FALSE(self.empty());
  EXPECT_TRUE(fs::path(self).is_absolute());
  // The running program, where the system shows it (Linux's /proc).
  if (fs::exists("/proc/self/exe")) {
    EXPECT_EQ(self, fs::canonical("/proc/self/exe").string());
  }
  // Two steps up from the image: the first drops the file name, the second the architecture
  // folder.
  EXPECT_EQ(moduleContentsFolder(), fs::path(self).parent_path().parent_path().string());
  // With no address, the path lookup answers with empty text and the C-style lookup with a null
  // pointer.
  EXPECT_EQ(moduleImagePath(nullptr), "");
  EXPECT_EQ(lirexUiRootForImageAddress(nullptr), nullptr);
}

}  // namespace
}  // namespace lirex
