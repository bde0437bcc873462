// Hosted-bank archives unpacked with libarchive, in the helper. An archive is data,
// never code: every entry must be a plain file or folder with a name that
// stays inside the staging folder, nothing is given execute permission, and
// the entry count and unpacked size are capped against zip bombs. One bad
// entry refuses the whole archive.
#include "banks/hosted_bank_helper/zip_unpack.h"

#include <archive.h>
#include <archive_entry.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string_view>

namespace lirex::hosted {
namespace {

constexpr size_t kReadBlockBytes = 64 * 1024;
constexpr mode_t kFolderMode = 0755;
constexpr mode_t kFileMode = 0644;

enum class EntryPlace { inside, theFolderItself, outside };

// Absolute names and ".." components (with either slash, so that a name made
// on Windows cannot climb out either) lead outside; names of nothing but "."
// and slashes are the folder itself.
EntryPlace placeOf(std::string_view name) {
  if (!name.empty() && name[0] == '/') return EntryPlace::outside;
  EntryPlace place = EntryPlace::theFolderItself;
  size_t start = 0;
  for (;;) {
    const size_t end = name.find_first_of("/\\", start);
    const std::string_view part = name.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    if (part == "..") return EntryPlace::outside;
    if (!part.empty() && part != ".") place = EntryPlace::inside;
    if (end == std::string_view::npos) return place;
    start = end + 1;
  }
}

// Archives made by macOS carry resource forks and extended attributes as
// files under __MACOSX; the macOS extractor folds them back into the files
// they belong to, and here they are dropped, so that such an archive
// unpacks to the same pack on both systems.
bool isMacMetadata(std::string_view name) {
  constexpr std::string_view kMetadataFolder = "__MACOSX";
  return name.substr(0, kMetadataFolder.size()) == kMetadataFolder &&
         (name.size() == kMetadataFolder.size() || name[kMetadataFolder.size()] == '/');
}

struct ReadFree {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
struct WriteFree {
  void operator()(archive* writer) const { archive_write_free(writer); }
};
struct OpenFile {
  explicit OpenFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd >= 0) close(fd);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;
  const int fd;
};

class Unpacker {
 public:
  Unpacker(archive* readerIn, archive* writerIn, std::string folderIn)
      : reader(readerIn), writer(writerIn), folder(std::move(folderIn)) {}

  bool unpackAll(const UnpackRequest& settings) {
    archive_entry* entry = nullptr;
    uint64_t entries = 0;
    for (;;) {
      const int status = archive_read_next_header(reader, &entry);
      if (status == ARCHIVE_EOF) break;
      // A warning here is about a name's character set, which is harmless.
      if (status != ARCHIVE_OK && status != ARCHIVE_WARN) return false;
      if (++entries > settings.maxEntries) return false;
      if (!unpackEntry(entry, settings.maxUnpackedBytes)) return false;
    }
    return archive_write_close(writer) == ARCHIVE_OK;
  }

 private:
  bool unpackEntry(archive_entry* entry, uint64_t maxUnpackedBytes) {
    const char* name = archive_entry_pathname(entry);
    if (!name) return false;
    const EntryPlace place = placeOf(name);
    if (place == EntryPlace::outside) return false;
    if (isMacMetadata(name)) return archive_read_data_skip(reader) == ARCHIVE_OK;
    const mode_t type = archive_entry_filetype(entry);
    if (archive_entry_hardlink(entry) || (type != AE_IFREG && type != AE_IFDIR)) return false;
    // A "./" folder entry is harmless and common; a file there would
    // replace the staging folder.
    if (place == EntryPlace::theFolderItself) return type == AE_IFDIR && archive_read_data_skip(reader) == ARCHIVE_OK;
    if (archive_entry_size_is_set(entry) &&
        static_cast<uint64_t>(archive_entry_size(entry)) > maxUnpackedBytes - unpackedBytes) {
      return false;
    }
    const std::string target = folder + "/" + name;
    archive_entry_set_pathname(entry, target.c_str());
    archive_entry_set_perm(entry, type == AE_IFDIR ? kFolderMode : kFileMode);
    if (archive_write_header(writer, entry) != ARCHIVE_OK) return false;
    if (type == AE_IFREG && !copyData(maxUnpackedBytes)) return false;
    return archive_write_finish_entry(writer) == ARCHIVE_OK;
  }

  // Counts what is actually inflated, since the sizes an archive declares
  // may lie.
  bool copyData(uint64_t maxUnpackedBytes) {
    const std::unique_ptr<char[]> block(new char[kReadBlockBytes]);
    for (;;) {
      const la_ssize_t bytes = archive_read_data(reader, block.get(), kReadBlockBytes);
      if (bytes == 0) return true;
      if (bytes < 0) return false;
      unpackedBytes += static_cast<uint64_t>(bytes);
      if (unpackedBytes > maxUnpackedBytes) return false;
      if (archive_write_data(writer, block.get(), static_cast<size_t>(bytes)) != bytes) return false;
    }
  }

  archive* reader;
  archive* writer;
  std::string folder;
  uint64_t unpackedBytes = 0;
};

}  // namespace

UnpackResult unpackZipArchive(const UnpackRequest& request) {
  const std::string& folder = request.folder;
  // Entries are written under the folder's canonical path: libarchive
  // extracts relative to the process's working folder, which is not the
  // staging folder, and refusing symbolic links along the way needs a base path
  // without any. Absolute entry names are refused above, before the prefix.
  char* canonical = realpath(folder.c_str(), nullptr);
  if (!canonical) return UnpackResult::cannotStart;
  const std::string base(canonical);
  std::free(canonical);
  const OpenFile archiveFile(request.archivePath);
  if (archiveFile.fd < 0) return UnpackResult::cannotStart;
  const std::unique_ptr<archive, ReadFree> reader(archive_read_new());
  const std::unique_ptr<archive, WriteFree> writer(archive_write_disk_new());
  if (!reader || !writer) return UnpackResult::cannotStart;
  archive_read_support_format_zip(reader.get());
  // No owner, permission, ACL, attribute or flag of the archive is applied.
  archive_write_disk_set_options(writer.get(), ARCHIVE_EXTRACT_SECURE_SYMLINKS | ARCHIVE_EXTRACT_SECURE_NODOTDOT);
  if (archive_read_open_fd(reader.get(), archiveFile.fd, kReadBlockBytes) != ARCHIVE_OK) return UnpackResult::notReadable;
  Unpacker unpacker(reader.get(), writer.get(), base);
  return unpacker.unpackAll(request) ? UnpackResult::unpacked : UnpackResult::notReadable;
}

}  // namespace lirex::hosted
