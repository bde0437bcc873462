/*
 * Writes files through a temporary sibling that takes over the destination's name in one rename,
 * and reads whole files into memory. A ReplacingFile goes through create, writing by way of
 * temporaryPath, and commit; a non-empty temporary marks the stretch in between, and discard or
 * the destructor ends it by deleting the file.
 */
#include "tools/render/replacing_file.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace pendula::render {

namespace {

constexpr mode_t kNewFileMode = 0666;  // narrowed by the user's umask, as for any new file
// Added to the full destination path, so both names share a folder and the rename stays within one
// file system.
constexpr const char* kTemporarySuffix = ".XXXXXX";

mode_t currentUmask() {
  // The mask can only be read by setting it, so it is put back at once.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

std::string systemError(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

ReplacingFile::~ReplacingFile() { discard(); }

bool ReplacingFile::create(const std::string& path, std::string& error) {
  discard();
  std::string pattern = path + kTemporarySuffix;
  // mkstemp replaces the X characters in place and needs a writable, terminated buffer. It creates
  // the file private to its owner, hence the mode change afterwards: a umask of 022 gives 0644.
  std::vector<char> name(pattern.begin(), pattern.end());
  name.push_back('\0');
  const int fd = ::mkstemp(name.data());
  if (fd < 0) {
    error = systemError("cannot write " + path);
    return false;
  }
  ::fchmod(fd, kNewFileMode & ~currentUmask());
  ::close(fd);
  temporary = name.data();
  destination = path;
  return true;
}

bool ReplacingFile::commit(std::string& error) {
  if (temporary.empty()) {
    error = "no file is being written";
    return false;
  }
  if (std::rename(temporary.c_str(), destination.c_str()) != 0) {
    // The message is built before discard, whose unlink could change errno.
    error = systemError("cannot write " + destination);
    discard();
    return false;
  }
  temporary.clear();
  return true;
}

void ReplacingFile::discard() {
  if (!temporary.empty()) ::unlink(temporary.c_str());
  temporary.clear();
}

bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& error) {
  ReplacingFile file;
  if (!file.create(path, error)) return false;
  std::ofstream stream(file.temporaryPath(), std::ios::binary | std::ios::trunc);
  stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Closing flushes the last buffered bytes, so the stream is checked only afterwards. On failure
  // the local ReplacingFile deletes the temporary file.
  stream.close();
  if (!stream) {
    error = systemError("cannot write " + path);
    return false;
  }
  return file.commit(error);
}

bool readWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  struct stat info {};
  // A folder can often be opened like a file and fails only on reading, so it is caught first. If
  // stat itself fails, the open below reports the reason.
  if (::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
    error = "cannot read " + path + ": it is a folder";
    return false;
  }
  std::ifstream stream(path, std::ios::binary);
  if (!stream) {
    error = systemError("cannot read " + path);
    return false;
  }
  std::ostringstream content;
  content << stream.rdbuf();
  // An empty file sets a failure flag on content, not on stream, so it reads successfully as empty
  // bytes.
  if (stream.bad()) {
    error = systemError("cannot read " + path);
    return false;
  }
  bytes = content.str();
  return true;
}

}  // namespace pendula::render
