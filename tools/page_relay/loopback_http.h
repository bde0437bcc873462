// A minimal single-threaded HTTP/1.1 server on 127.0.0.1 at a port the system
// chooses, for the page relay only: one request per connection, answered
// at once or held (a long poll) until the owner answers it. The owner drives
// it from its own loop, so everything stays on one thread.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace pendula::relay {

struct HttpRequest {
  std::string method;
  std::string path;  // without the query
  std::string body;
};

struct HttpResponse {
  int status = 200;
  std::string contentType = "application/json";
  std::string body;
};

class LoopbackHttpServer {
 public:
  // Returns an answer, or false to hold the request for answerHeld().
  using Handler = std::function<bool(const HttpRequest&, HttpResponse&)>;

  explicit LoopbackHttpServer(Handler handler);
  ~LoopbackHttpServer();
  LoopbackHttpServer(const LoopbackHttpServer&) = delete;
  LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

  // Listens; false when no socket could be bound.
  bool start();
  uint16_t port() const { return boundPort; }

  // Waits up to timeout for traffic and handles what arrived.
  void pump(std::chrono::milliseconds timeout);
  // Answers every held request with response (one copy each).
  void answerHeld(const std::function<HttpResponse()>& response);
  // How long the oldest held request has waited.
  std::chrono::milliseconds oldestHeldAge() const;
  bool hasHeld() const;

 private:
  struct Connection {
    int fd;
    std::string input;
    bool held = false;
    std::chrono::steady_clock::time_point heldSince;
  };
  void accept();
  void read(Connection& connection);
  bool complete(const Connection& connection, HttpRequest& request) const;
  void reply(Connection& connection, const HttpResponse& response);

  Handler handler;
  int listener = -1;
  uint16_t boundPort = 0;
  std::vector<Connection> connections;
};

}  // namespace pendula::relay
