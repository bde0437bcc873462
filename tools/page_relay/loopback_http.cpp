/*
 * Serves HTTP on the loopback interface from a single thread, with work done only while the caller
 * runs pump. Each connection gathers bytes until a request is whole, then goes to the handler,
 * which either answers at once or leaves it held for a later answerHeld. A connection carries one
 * request and is closed after its reply. Closing sets its descriptor to -1, and the entry is
 * removed only after the loop over the connections has ended.
 */
#include "tools/page_relay/loopback_http.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace pendula::relay {

namespace {

constexpr size_t kMaxRequestBytes = 1 << 20;  // page messages are small; anything larger is refused

const char* statusText(int status) {
  switch (status) {
    case 200: return "OK";
    case 404: return "Not Found";
    case 413: return "Payload Too Large";
    default: return "Bad Request";
  }
}

}  // namespace

LoopbackHttpServer::LoopbackHttpServer(Handler handlerIn) : handler(std::move(handlerIn)) {}

LoopbackHttpServer::~LoopbackHttpServer() {
  for (Connection& connection : connections) ::close(connection.fd);
  if (listener >= 0) ::close(listener);
}

bool LoopbackHttpServer::start() {
  listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener < 0) return false;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the system choose a free port; getsockname then reads back which one it was, for
  // boundPort.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  if (::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(listener, 16) != 0 ||
      ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    return false;
  boundPort = ntohs(address.sin_port);
  return true;
}

void LoopbackHttpServer::pump(std::chrono::milliseconds timeout) {
  std::vector<pollfd> fds;
  // The listener takes slot 0, so connection i is at slot i + 1. The read loop relies on this, and
  // nothing may be added to or erased from connections until it is done.
  fds.push_back({listener, POLLIN, 0});
  for (const Connection& connection : connections) fds.push_back({connection.fd, POLLIN, 0});
  // Timeouts and poll errors, including an interrupting signal, both end this round without work.
  if (::poll(fds.data(), fds.size(), static_cast<int>(timeout.count())) <= 0) return;
  // Connections first (indices stay valid), then new ones.
  for (size_t i = 1; i < fds.size(); ++i)
    if (fds[i].revents & (POLLIN | POLLHUP | POLLERR)) read(connections[i - 1]);
  connections.erase(std::remove_if(connections.begin(), connections.end(), [](const Connection& c) { return c.fd < 0; }),
                    connections.end());
  // A connection accepted here is first polled in the next pump.
  if (fds[0].revents & POLLIN) accept();
}

void LoopbackHttpServer::accept() {
  const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd >= 0) connections.push_back({fd, {}, false, {}});
}

void LoopbackHttpServer::read(Connection& connection) {
  char buffer[8192];
  // One recv per round is enough, since poll reports the socket again while bytes remain.
  const ssize_t count = ::recv(connection.fd, buffer, sizeof buffer, 0);
  // This also catches a client that hangs up while its request is held, so no reply is later
  // attempted on it.
  if (count <= 0) {
    ::close(connection.fd);
    connection.fd = -1;
    return;
  }
  if (connection.held) return;  // nothing more is expected on a held request
  connection.input.append(buffer, static_cast<size_t>(count));
  // The limit covers headers and body together and is checked before parsing, so an endless header
  // block is refused too.
  if (connection.input.size() > kMaxRequestBytes) {
    reply(connection, {413, "text/plain", "too large"});
    return;
  }
  HttpRequest request;
  // An incomplete request is no error; the bytes stay in input and are parsed again from the start
  // when more arrive.
  if (!complete(connection, request)) return;
  HttpResponse response;
  // False from the handler means no answer yet, and its response is dropped.
  if (handler(request, response)) {
    reply(connection, response);
  } else {
    connection.held = true;
    connection.heldSince = std::chrono::steady_clock::now();
  }
}

// A whole request: the header block and as many body bytes as it announces.
bool LoopbackHttpServer::complete(const Connection& connection, HttpRequest& request) const {
  const std::string& input = connection.input;
  const size_t headerEnd = input.find("\r\n\r\n");
  if (headerEnd == std::string::npos) return false;
  const size_t lineEnd = input.find("\r\n");
  const std::string line = input.substr(0, lineEnd);
  const size_t firstSpace = line.find(' ');
  const size_t secondSpace = line.find(' ', firstSpace + 1);
  if (firstSpace == std::string::npos || secondSpace == std::string::npos) return false;
  request.method = line.substr(0, firstSpace);
  request.path = line.substr(firstSpace + 1, secondSpace - firstSpace - 1);
  // Cuts off the query. Without a question mark find gives npos, and substr keeps the whole path.
  request.path = request.path.substr(0, request.path.find('?'));
  size_t bodyLength = 0;
  // Starts at the line break ending the request line, so the first header can also match a search
  // that begins with a line break. Only this copy is lower-cased; the body stays as sent.
  std::string headers = input.substr(lineEnd, headerEnd - lineEnd);
  std::transform(headers.begin(), headers.end(), headers.begin(), [](unsigned char c) { return std::tolower(c); });
  const size_t field = headers.find("\r\ncontent-length:");
  // 17 is the length of the searched text, so parsing starts behind the colon, and strtoul skips
  // blanks there. Without the field the body counts as empty.
  if (field != std::string::npos) bodyLength = std::strtoul(headers.c_str() + field + 17, nullptr, 10);
  // With the header end at 60 and a length of 10, 60 + 4 + 10 = 74 bytes must have arrived.
  if (input.size() < headerEnd + 4 + bodyLength) return false;
  request.body = input.substr(headerEnd + 4, bodyLength);
  return true;
}

void LoopbackHttpServer::reply(Connection& connection, const HttpResponse& response) {
  std::string out = "HTTP/1.1 " + std::to_string(response.status) + " " + statusText(response.status) +
                    "\r\nContent-Type: " + response.contentType + "\r\nContent-Length: " +
                    std::to_string(response.body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n" +
                    response.body;
  size_t sent = 0;
  while (sent < out.size()) {
    // send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a closed peer into
    // an error return instead of a SIGPIPE that would end the process.
    const ssize_t count = ::send(connection.fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
    if (count <= 0) break;
    sent += static_cast<size_t>(count);
  }
  ::close(connection.fd);
  connection.fd = -1;
}

// The callback runs once for each held connection, so it can give each a different answer, and it
// is not called when none is held.
void LoopbackHttpServer::answerHeld(const std::function<HttpResponse()>& response) {
  for (Connection& connection : connections)
    if (connection.held && connection.fd >= 0) reply(connection, response());
  connections.erase(std::remove_if(connections.begin(), connections.end(), [](const Connection& c) { return c.fd < 0; }),
                    connections.end());
}

bool LoopbackHttpServer::hasHeld() const {
  return std::any_of(connections.begin(), connections.end(), [](const Connection& c) { return c.held; });
}

std::chrono::milliseconds LoopbackHttpServer::oldestHeldAge() const {
  // Starting from now means that with nothing held the age is about zero; hasHeld tells that apart
  // from a fresh hold.
  auto oldest = std::chrono::steady_clock::now();
  for (const Connection& connection : connections)
    if (connection.held) oldest = std::min(oldest, connection.heldSince);
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - oldest);
}

}  // namespace pendula::relay
