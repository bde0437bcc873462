// pendula-page-relay <bundle>: the editor page against the real controller,
// with no web view. Loads the bundle through the host harness, installs a
// sink through the diagnostic bridge exports, and relays between the
// controller and a page in a browser over HTTP on 127.0.0.1 (a port the
// system chooses, printed as "listening <port>"): the page's messages arrive
// by POST /post and the controller's leave through a long poll, GET /poll.
// GET /calls lists what the host's component handler was told, GET
// /catalogue the parameters as the host sees them, GET /conversions the
// controller's conversions and texts over a table of values for each of
// them, GET /controllerState the
// controller's own state document, POST /quit ends the
// relay; every other GET serves the bundle's UI files. Everything runs on
// this one thread, which is also the controller's main thread and ticks its
// cadence at 30 Hz.
#include "tools/harness/hosted_plugin.h"
#include "tools/harness/state_streams.h"
#include "tools/harness/vst_text.h"
#include "tools/page_relay/loopback_http.h"
#include "tools/page_relay/parameter_conversions.h"

#include "json/json_writer.h"

#include <chrono>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::HostedPlugin;
using pendula::harness::RecordingComponentHandler;
using pendula::relay::HttpRequest;
using pendula::relay::HttpResponse;

namespace {

using SinkFn = void (*)(void*, const char*, size_t);
using InstallFn = int32_t (*)(FUnknown*, SinkFn, void*);
using DeliverFn = int32_t (*)(FUnknown*, const char*, size_t);
using TickFn = int32_t (*)(FUnknown*);
using UiRootFn = const char* (*)();

constexpr auto kCadence = std::chrono::milliseconds(33);
constexpr auto kLongPoll = std::chrono::milliseconds(250);
constexpr double kSampleRate = 48000;
constexpr int32 kMaxBlock = 512;

void queueMessage(void* user, const char* bytes, size_t count) {
  static_cast<std::deque<std::string>*>(user)->emplace_back(bytes, count);
}

// The queued controller messages as one JSON array (each is a JSON object).
std::string drain(std::deque<std::string>& outbox) {
  std::string out = "[";
  for (size_t i = 0; i < outbox.size(); ++i) out += (i ? "," : "") + outbox[i];
  outbox.clear();
  return out + "]";
}

std::string callsJson(const RecordingComponentHandler& handler) {
  static const char* const kNames[] = {"beginEdit", "performEdit", "endEdit", "restartComponent"};
  std::string out = "[";
  bool first = true;
  for (const RecordingComponentHandler::Call& call : handler.calls()) {
    out += first ? "{\"kind\":\"" : ",{\"kind\":\"";
    first = false;
    out += kNames[static_cast<int>(call.kind)];
    out += "\",\"id\":";
    lirex::jsonAppendNumber(out, call.id);
    out += ",\"value\":";
    lirex::jsonAppendNumber(out, call.value);
    out += '}';
  }
  return out + "]";
}

std::string catalogueJson(IEditController* controller) {
  std::string out = "[";
  for (int32 i = 0; i < controller->getParameterCount(); ++i) {
    ParameterInfo info{};
    controller->getParameterInfo(i, info);
    String128 text{};
    controller->getParamStringByValue(info.id, info.defaultNormalizedValue, text);
    if (i) out += ',';
    out += "{\"id\":";
    lirex::jsonAppendNumber(out, info.id);
    out += ",\"title\":";
    lirex::jsonAppendQuoted(out, pendula::harness::utf8FromVst(info.title));
    out += ",\"units\":";
    lirex::jsonAppendQuoted(out, pendula::harness::utf8FromVst(info.units));
    out += ",\"stepCount\":";
    lirex::jsonAppendNumber(out, info.stepCount);
    out += ",\"defaultNormalized\":";
    lirex::jsonAppendNumber(out, info.defaultNormalizedValue);
    out += ",\"defaultText\":";
    lirex::jsonAppendQuoted(out, pendula::harness::utf8FromVst(text));
    out += '}';
  }
  return out + "]";
}

const char* contentType(const std::filesystem::path& file) {
  const std::string extension = file.extension().string();
  if (extension == ".html") return "text/html; charset=utf-8";
  if (extension == ".js") return "text/javascript; charset=utf-8";
  if (extension == ".css") return "text/css; charset=utf-8";
  if (extension == ".json") return "application/json";
  return "application/octet-stream";
}

// A file below root, never above it.
bool serveFile(const std::string& root, const std::string& requestPath, HttpResponse& response) {
  namespace fs = std::filesystem;
  const std::string relative = requestPath == "/" ? "index.html" : requestPath.substr(1);
  const fs::path base = fs::weakly_canonical(root);
  const fs::path file = fs::weakly_canonical(base / relative);
  const std::string baseText = base.string() + "/";
  std::ifstream in(file, std::ios::binary);
  if (file.string().rfind(baseText, 0) != 0 || !fs::is_regular_file(file) || !in) {
    response = {404, "text/plain", "not found"};
    return true;
  }
  std::ostringstream contents;
  contents << in.rdbuf();
  response = {200, contentType(file), contents.str()};
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pendula-page-relay <Pendula.vst3>\n");
    return 2;
  }
  std::string error;
  std::unique_ptr<HostedPlugin> plugin = HostedPlugin::load(argv[1], error);
  if (!plugin) {
    std::fprintf(stderr, "pendula-page-relay: %s\n", error.c_str());
    return 1;
  }
  const auto& module = plugin->loadedModule();
  auto install = reinterpret_cast<InstallFn>(module.symbol("lirexInstallDiagnosticBridgeSink"));
  auto deliver = reinterpret_cast<DeliverFn>(module.symbol("lirexDeliverDiagnosticBridgeMessage"));
  auto tick = reinterpret_cast<TickFn>(module.symbol("lirexTickDiagnosticCadence"));
  auto uiRoot = reinterpret_cast<UiRootFn>(module.symbol("lirexPluginUiRootForDiagnostics"));
  if (!install || !deliver || !tick || !uiRoot) {
    std::fprintf(stderr, "pendula-page-relay: the module lacks the diagnostic bridge exports\n");
    return 1;
  }
  const std::string root = uiRoot();
  if (root.empty()) {
    std::fprintf(stderr, "pendula-page-relay: the bundle has no UI folder\n");
    return 1;
  }
  // A configured processor, so that the hello carries host facts.
  plugin->start(kSampleRate, kMaxBlock);

  std::deque<std::string> outbox;
  FUnknown* controller = plugin->controller();
  install(controller, queueMessage, &outbox);

  bool quit = false;
  pendula::relay::LoopbackHttpServer server([&](const HttpRequest& request, HttpResponse& response) {
    if (request.method == "POST" && request.path == "/post") {
      deliver(controller, request.body.data(), request.body.size());
      response.body = "{}";
      return true;
    }
    if (request.method == "POST" && request.path == "/quit") {
      quit = true;
      response.body = "{}";
      return true;
    }
    if (request.method != "GET") {
      response = {400, "text/plain", "unknown request"};
      return true;
    }
    if (request.path == "/poll") {
      if (outbox.empty()) return false;
      response.body = drain(outbox);
      return true;
    }
    if (request.path == "/calls") {
      response.body = callsJson(plugin->componentHandler());
      return true;
    }
    if (request.path == "/controllerState") {
      auto stream = owned(new MemoryStream());
      if (plugin->controller()->getState(stream) != kResultOk) response = {500, "text/plain", "refused"};
      else response.body = pendula::harness::contents(*stream);
      return true;
    }
    if (request.path == "/catalogue") {
      response.body = catalogueJson(plugin->controller());
      return true;
    }
    if (request.path == "/conversions") {
      response.body = pendula::relay::parameterConversionsJson(*plugin->controller());
      return true;
    }
    return serveFile(root, request.path, response);
  });
  if (!server.start()) {
    std::fprintf(stderr, "pendula-page-relay: no loopback socket\n");
    return 1;
  }
  std::printf("listening %u\n", static_cast<unsigned>(server.port()));
  std::fflush(stdout);

  auto nextTick = std::chrono::steady_clock::now() + kCadence;
  while (!quit) {
    server.pump(std::chrono::milliseconds(5));
    if (std::chrono::steady_clock::now() >= nextTick) {
      tick(controller);
      nextTick += kCadence;
    }
    if (server.hasHeld() && (!outbox.empty() || server.oldestHeldAge() >= kLongPoll))
      server.answerHeld([&] { return HttpResponse{200, "application/json", drain(outbox)}; });
  }
  install(controller, nullptr, nullptr);
  return 0;
}
