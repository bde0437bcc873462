/*
 * Runs a Python HTTPS server as a child process, so that tests can make real TLS requests to
 * 127.0.0.1. makeCertificate must have filled the certificate folder before a server is
 * constructed. The constructor then starts the script and blocks until it prints its port, which
 * url() builds on. After a failed start or stop() the port is 0 and no child is left.
 */
#include "tests/unit/banks/loopback_https_server.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

extern char** environ;

namespace lirex::testing {
namespace {

pid_t spawn(std::vector<std::string> arguments, const posix_spawn_file_actions_t* actions) {
  // argv points into the strings of arguments, which must stay alive and unchanged until the spawn
  // returns. The list has to end with a null pointer.
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  pid_t child = -1;
  if (posix_spawnp(&child, argv[0], actions, nullptr, argv.data(), environ) != 0) return -1;
  return child;
}

bool succeeded(pid_t child) {
  int status = 0;
  // A failed spawn gives -1, which waitpid would take to mean any child, so it is ruled out first.
  return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string scriptPath() {
  const char* source = std::getenv("PENDULA_SOURCE_DIR");
  return std::string(source ? source : ".") + "/tests/unit/banks/loopback_https_server.py";
}

}  // namespace

bool LoopbackHttpsServer::makeCertificate(const std::string& folder) {
  posix_spawn_file_actions_t quiet;
  posix_spawn_file_actions_init(&quiet);
  posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  // An EC key: made in milliseconds, where RSA takes a noticeable while.
  const pid_t child = spawn({"openssl", "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1",
                             "-nodes", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
                             "-keyout", folder + "/key.pem", "-out", certificatePath(folder)},
                            &quiet);
  posix_spawn_file_actions_destroy(&quiet);
  return succeeded(child);
}

LoopbackHttpsServer::LoopbackHttpsServer(const std::string& servedFolder, const std::string& certFolder) {
  int output[2];
  if (pipe(output) != 0) return;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, output[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, output[0]);
  process = spawn({"python3", scriptPath(), servedFolder, certificatePath(certFolder), certFolder + "/key.pem"}, &actions);
  posix_spawn_file_actions_destroy(&actions);
  // While the parent held the write end, a child that died early would never show as end of output
  // and fgets would block.
  close(output[1]);
  // The first line is the port; end of output instead means the server died.
  std::FILE* lines = fdopen(output[0], "r");
  char line[32] = {};
  // Text that is not a number also gives 0, which counts as a failed start below.
  if (lines && process > 0 && std::fgets(line, sizeof line, lines)) port = std::atoi(line);
  if (lines) {
    // fclose also closes the descriptor; only a failed fdopen leaves it to be closed directly.
    std::fclose(lines);
  } else {
    close(output[0]);
  }
  if (port == 0) stop();
}

LoopbackHttpsServer::~LoopbackHttpsServer() { stop(); }

std::string LoopbackHttpsServer::url(const std::string& path) const {
  return "https://127.0.0.1:" + std::to_string(port) + "/" + path;
}

void LoopbackHttpsServer::stop() {
  if (process > 0) {
    kill(process, SIGKILL);
    // Reaps the killed child so that no zombie remains. Resetting the fields makes a second call
    // harmless, as when the destructor follows an explicit stop().
    waitpid(process, nullptr, 0);
  }
  process = -1;
  port = 0;
}

}  // namespace lirex::testing
