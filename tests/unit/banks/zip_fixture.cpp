/*
 * Builds a zip archive in memory by letting libarchive's writer stream its output into a
 * std::string through a callback. Entries go in the order given, duplicates included, and the
 * first failure ends the loop. The caller then gets an empty string instead of a partial archive.
 */
#include "tests/unit/banks/zip_fixture.h"

#include <archive.h>
#include <archive_entry.h>

namespace lirex::testing {
namespace {

// libarchive takes the return value as the number of bytes consumed, so the full size is reported
// after the append.
la_ssize_t appendBytes(archive*, void* user, const void* data, size_t size) {
  static_cast<std::string*>(user)->append(static_cast<const char*>(data), size);
  return static_cast<la_ssize_t>(size);
}

}  // namespace

std::string zipArchive(const std::vector<ZipEntry>& entries) {
  std::string bytes;
  archive* writer = archive_write_new();
  archive_write_set_format_zip(writer);
  // No padding after the archive's end: the bytes are exactly the zip.
  archive_write_set_bytes_in_last_block(writer, 1);
  bool written = archive_write_open(writer, &bytes, nullptr, appendBytes, nullptr) == ARCHIVE_OK;
  for (const ZipEntry& item : entries) {
    if (!written) break;
    archive_entry* entry = archive_entry_new();
    archive_entry_set_pathname(entry, item.name.c_str());
    archive_entry_set_filetype(entry, item.type);
    archive_entry_set_perm(entry, item.permissions);
    if (item.type == S_IFLNK) archive_entry_set_symlink(entry, item.content.c_str());
    // A link's content is its target, set above, so links and directories declare size 0 and write
    // no data.
    const bool hasData = item.type == S_IFREG;
    archive_entry_set_size(entry, hasData ? static_cast<la_int64_t>(item.content.size()) : 0);
    written = archive_write_header(writer, entry) == ARCHIVE_OK &&
              (!hasData || archive_write_data(writer, item.content.data(), item.content.size()) ==
                               static_cast<la_ssize_t>(item.content.size()));
    archive_entry_free(entry);
  }
  // Close stands first in the expression so that it runs even after a failed entry. It still
  // writes the end of the zip into bytes, so the result is settled only here.
  written = archive_write_close(writer) == ARCHIVE_OK && written;
  archive_write_free(writer);
  return written ? bytes : std::string();
}

}  // namespace lirex::testing
