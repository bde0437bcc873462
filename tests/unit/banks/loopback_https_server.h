// The hosted-bank tests' https server: loopback_https_server.py run by
// python3 with a certificate for 127.0.0.1 made by the openssl command, on a
// port the system picks. The process is killed when the object goes.
#pragma once

#include <sys/types.h>

#include <string>

namespace lirex::testing {

class LoopbackHttpsServer {
 public:
  // Makes a self-signed certificate (and its key) for 127.0.0.1 in folder;
  // false when the openssl command fails.
  static bool makeCertificate(const std::string& folder);
  static std::string certificatePath(const std::string& folder) { return folder + "/cert.pem"; }

  // Serves the files of servedFolder with the certificate in certFolder.
  LoopbackHttpsServer(const std::string& servedFolder, const std::string& certFolder);
  ~LoopbackHttpsServer();
  LoopbackHttpsServer(const LoopbackHttpsServer&) = delete;
  LoopbackHttpsServer& operator=(const LoopbackHttpsServer&) = delete;

  bool running() const { return port != 0; }
  // "https://127.0.0.1:<port>/" followed by path.
  std::string url(const std::string& path) const;
  void stop();

 private:
  pid_t process = -1;
  int port = 0;
};

}  // namespace lirex::testing
