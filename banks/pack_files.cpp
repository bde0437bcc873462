/*
 * Reads files under a size cap and handles the paths that lead to them. The two containment checks
 * complement each other: pathIsContained looks only at the text of a relative path, while
 * fileLeavesFolder follows symbolic links on disk.
 */
#include "banks/pack_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string_view>

namespace lirex {

namespace {

// Closes the descriptor on every return path.
struct FileDescriptor {
  // Negative when opening failed, in which case there is nothing to close.
  int fd;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
};

// Repeats short and interrupted reads until size bytes have arrived. The file ending early counts
// as failure; a size of zero succeeds without reading.
bool readFully(int fd, uint8_t* destination, size_t size) {
  while (size > 0) {
    const ssize_t got = ::read(fd, destination, size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    destination += got;
    size -= static_cast<size_t>(got);
  }
  return true;
}

}  // namespace

FileRead readWholeFile(const std::string& path, uint64_t maxBytes, std::vector<uint8_t>& bytes) {
  // Non-blocking, so opening a FIFO returns at once; it is refused below.
  const FileDescriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
  if (file.fd < 0) return FileRead::kUnreadable;
  struct stat status {};
  if (::fstat(file.fd, &status) != 0 || !S_ISREG(status.st_mode) || status.st_size < 0) return FileRead::kUnreadable;
  const uint64_t size = static_cast<uint64_t>(status.st_size);
  // A file of exactly maxBytes is accepted. The caller's vector is replaced only on success.
  if (size > maxBytes) return FileRead::kTooLarge;
  std::vector<uint8_t> read(static_cast<size_t>(size));
  if (!readFully(file.fd, read.data(), read.size())) return FileRead::kUnreadable;
  // A file that grew since it was sized is not read whole.
  uint8_t extra = 0;
  if (::read(file.fd, &extra, 1) != 0) return FileRead::kUnreadable;
  bytes = std::move(read);
  return FileRead::kRead;
}

std::string joinPath(const std::string& base, const std::string& relative) {
  if (relative.empty()) return base;
  // An absolute path replaces the base instead of being appended to it.
  if (relative.front() == '/') return relative;
  if (base.empty()) return relative;
  if (base.back() == '/') return base + relative;
  return base + "/" + relative;
}

bool pathIsContained(const std::string& relative) {
  if (relative.empty() || relative.front() == '/') return false;
  if (relative.find('\\') != std::string::npos) return false;
  std::string_view rest(relative);
  while (true) {
    const size_t slash = rest.find('/');
    // Only a whole ".." component is refused: "a/../b" fails, "a..b/c" passes.
    if (rest.substr(0, slash) == "..") return false;
    if (slash == std::string_view::npos) return true;
    rest.remove_prefix(slash + 1);
  }
}

// True only when both paths resolve and the file lies outside; a missing file or folder gives
// false.
bool fileLeavesFolder(const std::string& folder, const std::string& path) {
  std::error_code error;
  const std::filesystem::path resolvedFolder = std::filesystem::canonical(folder, error);
  if (error) return false;
  const std::filesystem::path resolvedFile = std::filesystem::canonical(path, error);
  if (error) return false;
  // Compared component by component, so "/packs/a" does not contain
  // "/packs/ab/x".
  return std::mismatch(resolvedFolder.begin(), resolvedFolder.end(), resolvedFile.begin(), resolvedFile.end()).first !=
         resolvedFolder.end();
}

}  // namespace lirex
