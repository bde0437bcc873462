// Runs the built render tool as a user would, collecting its exit code and
// what it printed on each stream.
#pragma once

#include <string>
#include <vector>

namespace pendula::testing {

struct ToolRun {
  int exitCode = -1;
  std::string out;
  std::string err;
};

ToolRun runRenderTool(const std::vector<std::string>& arguments);

// Paths of the fixtures and a fresh empty folder for a test's files.
std::string midiFixture(const std::string& name);
std::string freshFolder(const std::string& name);
std::vector<std::string> folderEntries(const std::string& folder);
std::string fileBytes(const std::string& path);

}  // namespace pendula::testing
