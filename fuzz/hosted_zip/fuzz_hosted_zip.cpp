// The hosted-bank helper's zip extraction over arbitrary archive bytes. Whatever the
// archive holds, nothing may appear outside the staging folder, and inside
// it only folders and plain files that are not executable. The staging
// folder sits three levels deep in the work folder, so an entry that
// climbs out lands where the check sees it.
#include "banks/hosted_bank_helper/zip_unpack.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path workRoot;
fs::path archivePath;
fs::path stagingPath;
lirex::hosted::UnpackRequest request;

void removeWork() {
  std::error_code ignored;
  fs::remove_all(workRoot, ignored);
}

// The work folder holds the archive, the chain of folders down to the
// staging folder and what is inside that, nothing else.
void checkNothingOutside() {
  const std::string inside = stagingPath.string() + "/";
  for (const auto& entry : fs::recursive_directory_iterator(workRoot)) {
    const fs::path& path = entry.path();
    if (path == archivePath || path.string().compare(0, inside.size(), inside) == 0) continue;
    const bool onTheWay = entry.is_directory() && !entry.is_symlink() &&
                          inside.compare(0, path.string().size() + 1, path.string() + "/") == 0;
    if (!onTheWay) std::abort();
  }
}

void checkStagingHoldsOnlyData() {
  constexpr auto kExecuteBits = fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec;
  for (const auto& entry : fs::recursive_directory_iterator(stagingPath)) {
    const fs::file_status status = entry.symlink_status();
    if (fs::is_directory(status)) continue;
    if (!fs::is_regular_file(status) || (status.permissions() & kExecuteBits) != fs::perms::none) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  std::string pattern = (fs::temp_directory_path() / "fuzz_hosted_zip_XXXXXX").string();
  if (!mkdtemp(pattern.data())) std::abort();
  workRoot = pattern;
  archivePath = workRoot / "bank.zip";
  stagingPath = workRoot / "a" / "b" / "staging";
  std::atexit(removeWork);
  fs::create_directories(stagingPath);
  // Small caps keep each run quick and within reach of the short inputs this
  // target runs with (libfuzzer-flags): eight entries, and what a kilobyte of
  // deflated data can inflate to. The checks are the same at any size.
  request.archivePath = archivePath.string();
  request.folder = stagingPath.string();
  request.maxEntries = 8;
  request.maxUnpackedBytes = 64 << 10;
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::ofstream(archivePath, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  const lirex::hosted::UnpackResult result = lirex::hosted::unpackZipArchive(request);
  if (result == lirex::hosted::UnpackResult::cannotStart) std::abort();
  checkNothingOutside();
  checkStagingHoldsOnlyData();
  // Only the staging folder is emptied: the chain above it stays, so each
  // run costs the extraction and the checks, not the folders made anew.
  for (const auto& entry : fs::directory_iterator(stagingPath)) fs::remove_all(entry.path());
  return 0;
}
