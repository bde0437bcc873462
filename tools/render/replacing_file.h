// ReplacingFile: a file written under a temporary name beside its
// destination and renamed over it only when complete, so a failed write
// never leaves a partial file and never destroys the one already there.
#pragma once

#include <string>

namespace pendula::render {

class ReplacingFile {
 public:
  ReplacingFile() = default;
  ~ReplacingFile();  // removes an uncommitted file
  ReplacingFile(const ReplacingFile&) = delete;
  ReplacingFile& operator=(const ReplacingFile&) = delete;

  // Creates the empty temporary file, with the permissions a new file of
  // the user gets.
  bool create(const std::string& destination, std::string& error);
  const std::string& temporaryPath() const { return temporary; }
  const std::string& destinationPath() const { return destination; }
  // Gives the written file its name.
  bool commit(std::string& error);
  void discard();

 private:
  std::string destination;
  std::string temporary;
};

// Writes bytes to path through a ReplacingFile.
bool writeWholeFile(const std::string& path, const std::string& bytes, std::string& error);
// Reads a whole file; false with the system's reason when it cannot.
bool readWholeFile(const std::string& path, std::string& bytes, std::string& error);

}  // namespace pendula::render
