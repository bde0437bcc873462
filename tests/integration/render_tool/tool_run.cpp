/*
 * Runs the render tool through the shell with both output streams redirected to files named after
 * this process, then reads those files back into a ToolRun. Scratch folders get the same process
 * prefix, and a static object deletes everything carrying it when the program ends. Runs reuse the
 * same two output files, so they must not overlap within one process.
 */
#include "tests/integration/render_tool/tool_run.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace pendula::testing {

namespace {

// Files of this test process only: test programs of several builds may run
// at the same time and share the temporary folder.
std::string processPath(const std::string& name) {
  return ::testing::TempDir() + "/render_tool_" + std::to_string(::getpid()) + "_" + name;
}

// Removes this process's files when the test program ends.
struct ProcessFilesCleanup {
  ~ProcessFilesCleanup() {
    const std::string prefix = "render_tool_" + std::to_string(::getpid()) + "_";
    std::error_code ignored;
    // With the error code, a temporary folder that cannot be opened gives an empty loop instead of
    // an exception.
    for (const auto& entry : std::filesystem::directory_iterator(::testing::TempDir(), ignored))
      if (entry.path().filename().string().rfind(prefix, 0) == 0) std::filesystem::remove_all(entry.path(), ignored);
  }
} processFilesCleanup;

// Single-quotes text for the shell. A quote inside closes the string, adds an escaped quote and
// reopens it, so it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char c : text) result += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return result + "'";
}

}  // namespace

std::string fileBytes(const std::string& path) {
  // A file that cannot be opened reads as an empty string.
  std::ifstream stream(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << stream.rdbuf();
  return bytes.str();
}

ToolRun runRenderTool(const std::vector<std::string>& arguments) {
  const std::string out = processPath("stdout.txt");
  const std::string err = processPath("stderr.txt");
  std::string command = quoted(PENDULA_RENDER_TOOL);
  for (const std::string& argument : arguments) command += " " + quoted(argument);
  command += " >" + quoted(out) + " 2>" + quoted(err) + " </dev/null";
  const int status = std::system(command.c_str());
  ToolRun run;
  // -1 stands for a shell that did not exit normally.
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  run.out = fileBytes(out);
  run.err = fileBytes(err);
  return run;
}

std::string midiFixture(const std::string& name) {
  const char* source = std::getenv("PENDULA_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/data/midi/" + name;
}

std::string freshFolder(const std::string& name) {
  const std::filesystem::path folder = processPath(name);
  // Clearing first lets a name be used again without seeing older files.
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  return folder.string();
}

std::vector<std::string> folderEntries(const std::string& folder) {
  std::vector<std::string> names;
  // Directory order is unspecified, so callers must not rely on it.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

}  // namespace pendula::testing
