// The Linux bridged web view: a helper process shows the page in a GTK
// window embedded into the host's X11 window; this side pumps their socket
// through the host's run loop and keeps the window's size and scale.
#include "editor/bridged_web_view_linux.h"

#include "editor/bridged_web_view.h"
#include "diagnostics/module_image.h"
#include "editor/notice_window_x11.h"
#include "editor/page_view_messages.h"
#include "editor/view_channel.h"
#include "ids/log_prefix.h"
#include "subprocess/helper_process.h"

#include "base/source/fobject.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <sys/socket.h>
#include <unistd.h>

using namespace Steinberg;

namespace lirex {

namespace {

// How often queued frames are flushed and the helper is looked after.
constexpr Linux::TimerInterval kPumpIntervalMs = 16;
// A helper that does not read what we send for this long is not keeping up.
constexpr size_t kMaxQueuedBytes = 4 * kMaxViewFramePayload;
constexpr size_t kReadChunkBytes = 64 * 1024;
// Time the helper gets to leave on its own once its socket is closed.
constexpr int kHelperGraceMs = 1000;
// Time an ended helper gets to report its exit status.
constexpr int kEndedStatusWaitMs = 200;

class LinuxWebView : public FObject, public Linux::IEventHandler, public Linux::ITimerHandler {
 public:
  LinuxWebView(BridgeHost* host, std::string root, const LirexWebViewPlacement& placement)
      : host(host), root(std::move(root)), placement(placement) {}

  // Starts the helper; on any failure the notice window says why.
  void open() {
    if (placement.runLoopOfferer)
      placement.runLoopOfferer->queryInterface(Linux::IRunLoop::iid, reinterpret_cast<void**>(&runLoop));
    if (!runLoop) return fail("the host offers no run loop for the editor");
    const std::string helper = helperPath();
    if (helper.empty() || access(helper.c_str(), X_OK) != 0)
      return fail("the web view helper is missing (" + (helper.empty() ? kWebViewHelperName : helper) + ")");
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, sockets) != 0)
      return fail("no socket for the web view helper");
    socket = sockets[0];
    std::string error;
    const bool started = process.start(helper, helperArguments(), {sockets[1]}, error);
    close(sockets[1]);
    if (!started) return fail(error);
    runLoop->registerEventHandler(this, socket);
    runLoop->registerTimer(this, kPumpIntervalMs);
    registered = true;
    host->setBridgeSink([self = Ref(this)](const std::string& message) { self->deliver(message); });
    // The helper shows the chooser over its own window and answers when the
    // musician has chosen: nothing here waits for it.
    host->setFolderChooser([self = Ref(this)] { self->send(ViewFrameKind::ChooseFolder, {}); });
    opened = true;
    host->onEditorOpened();
  }

  void detach(BridgeHost* closingHost) {
    if (closingHost) {
      if (opened) closingHost->onEditorClosed();
      closingHost->setBridgeSink(nullptr);
      closingHost->setFolderChooser(nullptr);
    }
    host = nullptr;
    endHelper();
    notice.reset();
    if (runLoop) {
      runLoop->release();
      runLoop = nullptr;
    }
  }

  void resize(int32_t width, int32_t height) {
    placement.width = width;
    placement.height = height;
    send(ViewFrameKind::Resize, viewSizeText(width, height));
    if (notice) notice->resize(width, height);
  }

  void scale(double factor) {
    placement.contentScale = factor;
    char text[32];
    std::snprintf(text, sizeof text, "%.17g", factor);
    send(ViewFrameKind::Scale, text);
  }

  bool keyFocused() const { return pageKeyFocused; }

  // ---- run loop callbacks
  void PLUGIN_API onFDIsSet(Linux::FileDescriptor) SMTG_OVERRIDE { readFrames(); }
  void PLUGIN_API onTimer() SMTG_OVERRIDE {
    flush();
    // A run loop that only reports readable descriptors late still gets
    // the helper's messages within a tick.
    readFrames();
  }

  OBJ_METHODS(LinuxWebView, FObject)
  DEFINE_INTERFACES
    DEF_INTERFACE(Linux::IEventHandler)
    DEF_INTERFACE(Linux::ITimerHandler)
  END_DEFINE_INTERFACES(FObject)
  REFCOUNT_METHODS(FObject)

 private:
  // A reference held by the bridge sink, which may be copied around.
  class Ref {
   public:
    explicit Ref(LinuxWebView* view) : view(view) { view->addRef(); }
    Ref(const Ref& other) : view(other.view) { view->addRef(); }
    Ref& operator=(const Ref&) = delete;
    ~Ref() { view->release(); }
    LinuxWebView* operator->() const { return view; }

   private:
    LinuxWebView* view;
  };

  ~LinuxWebView() SMTG_OVERRIDE { endHelper(); }

  static std::string helperPath() {
    const std::string module = moduleImagePath(reinterpret_cast<const void*>(&lirexCreateBridgedWebView));
    if (module.empty()) return {};
    return (std::filesystem::path(module).parent_path() / kWebViewHelperName).string();
  }

  std::vector<std::string> helperArguments() const {
    char scale[32];
    std::snprintf(scale, sizeof scale, "%.17g", placement.contentScale);
    return {"--parent", std::to_string(placement.parentWindow),      "--root",  root,
            "--size",   viewSizeText(placement.width, placement.height), "--scale", scale};
  }

  void deliver(const std::string& message) {
    if (socket >= 0) send(ViewFrameKind::Deliver, message);
  }

  void send(ViewFrameKind kind, std::string_view payload) {
    if (socket < 0) return;
    // A message too large for a frame cannot reach the page; it is dropped
    // like any other undeliverable one.
    if (!appendViewFrame(outbox, kind, payload)) return;
    if (outbox.size() > kMaxQueuedBytes) return fail("the web view stopped answering");
    flush();
  }

  void flush() {
    while (socket >= 0 && !outbox.empty()) {
      const ssize_t written = ::send(socket, outbox.data(), outbox.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      if (written > 0) {
        outbox.erase(0, static_cast<size_t>(written));
        continue;
      }
      if (written < 0 && errno == EINTR) continue;
      if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;  // the next tick goes on
      return helperStopped();
    }
  }

  void readFrames() {
    char chunk[kReadChunkBytes];
    while (socket >= 0) {
      const ssize_t got = recv(socket, chunk, sizeof chunk, MSG_DONTWAIT);
      if (got > 0) {
        reader.append(chunk, static_cast<size_t>(got));
        continue;
      }
      if (got < 0 && errno == EINTR) continue;
      if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
      dispatchFrames();
      return helperStopped();
    }
    dispatchFrames();
  }

  void dispatchFrames() {
    // The host's handling of a message may detach this view: stop then.
    Ref keep(this);
    while (host && socket >= 0) {
      std::optional<ViewFrame> frame = reader.next();
      if (!frame) break;
      if (frame->kind == ViewFrameKind::PageMessage) {
        if (const std::optional<bool> focused = pageKeyFocus(frame->payload)) pageKeyFocused = *focused;
        host->handleBridgeMessage(frame->payload.data(), frame->payload.size());
      } else if (frame->kind == ViewFrameKind::FolderChosen) {
        // A chosen folder's path is never empty.
        host->onFolderChosen(frame->payload.empty() ? std::nullopt : std::optional<std::string>(frame->payload));
      } else if (frame->kind == ViewFrameKind::Failure) {
        return fail(frame->payload);
      }
    }
    if (reader.broken()) fail("the web view sent a malformed message");
  }

  void helperStopped() {
    if (socket < 0) return;
    const std::string status = process.endedStatus(kEndedStatusWaitMs);
    // The dynamic loader's answer when the helper's libraries are missing.
    if (status == "exit status 127")
      return fail("the web view could not start: GTK 3 or WebKitGTK 4.1 is missing (" + status + ")");
    fail("the web view stopped" + (status.empty() ? std::string() : " (" + status + ")"));
  }

  void fail(const std::string& reason) {
    std::fprintf(stderr, "%seditor: %s\n", kLogPrefix, reason.c_str());
    endHelper();
    if (host) {
      // No helper is left to show a chooser: the page's requests are refused.
      host->setFolderChooser(nullptr);
      host->onEditorError(reason.c_str());
    }
    notice = NoticeWindow::show(placement.parentWindow, placement.width, placement.height,
                                {"Pendula cannot show its editor", reason,
                                 "The instrument still plays; the host's own controls edit every parameter."});
  }

  void endHelper() {
    if (registered && runLoop) {
      runLoop->unregisterEventHandler(this);
      runLoop->unregisterTimer(this);
      registered = false;
    }
    if (socket >= 0) {
      // Best effort: the helper also leaves when the socket closes.
      std::string quit;
      appendViewFrame(quit, ViewFrameKind::Quit, {});
      ::send(socket, quit.data(), quit.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
      close(socket);
      socket = -1;
    }
    outbox.clear();
    process.stop(kHelperGraceMs);
  }

  BridgeHost* host;
  std::string root;
  LirexWebViewPlacement placement;
  Linux::IRunLoop* runLoop = nullptr;
  bool registered = false;
  bool opened = false;
  int socket = -1;
  HelperProcess process{"the web view helper"};
  ViewFrameReader reader;
  std::string outbox;
  bool pageKeyFocused = false;
  std::unique_ptr<NoticeWindow> notice;
};

LinuxWebView* asView(void* handle) { return static_cast<LinuxWebView*>(static_cast<Linux::IEventHandler*>(handle)); }

// The plug view's owner of one handle.
class OwnedLinuxWebView : public BridgedWebView {
 public:
  OwnedLinuxWebView(void* handle, BridgeHost& host) : handle(handle), host(host) {}
  ~OwnedLinuxWebView() override { lirexDetachBridgedWebView(handle, &host); }
  void resize(int32 width, int32 height) override { resizeBridgedWebView(handle, width, height); }
  void setContentScale(double factor) override { scaleBridgedWebView(handle, factor); }
  bool pageWantsKeys() const override { return bridgedWebViewWantsKeys(handle); }

 private:
  void* handle;
  BridgeHost& host;
};

}  // namespace

const char* const kEditorPlatformType = kPlatformTypeX11EmbedWindowID;

std::unique_ptr<BridgedWebView> openBridgedWebView(BridgeHost& host, const std::string& root, void* parent,
                                                   IPlugFrame* frame, int32 width, int32 height, double contentScale) {
  // The host hands the X11 window id itself as the parent pointer.
  const LirexWebViewPlacement placement{static_cast<uint32_t>(reinterpret_cast<uintptr_t>(parent)), frame, width,
                                        height, contentScale};
  void* handle = lirexCreateBridgedWebView(&host, root.c_str(), &placement);
  if (!handle) return nullptr;
  return std::make_unique<OwnedLinuxWebView>(handle, host);
}

void resizeBridgedWebView(void* webView, int32_t width, int32_t height) {
  if (webView) asView(webView)->resize(width, height);
}

void scaleBridgedWebView(void* webView, double contentScale) {
  if (webView) asView(webView)->scale(contentScale);
}

bool bridgedWebViewWantsKeys(void* webView) { return webView && asView(webView)->keyFocused(); }

}  // namespace lirex

extern "C" void* lirexCreateBridgedWebView(lirex::BridgeHost* host, const char* rootPath,
                                           const LirexWebViewPlacement* placement) {
  if (!host || !rootPath || !*rootPath || !placement) {
    if (host) host->onEditorError("no ui root");
    return nullptr;
  }
  auto* view = new lirex::LinuxWebView(host, rootPath, *placement);
  view->open();
  return static_cast<Linux::IEventHandler*>(view);
}

extern "C" void lirexDetachBridgedWebView(void* webView, lirex::BridgeHost* host) {
  if (!webView) {
    if (host) {
      host->onEditorClosed();
      host->setBridgeSink(nullptr);
      host->setFolderChooser(nullptr);
    }
    return;
  }
  lirex::LinuxWebView* view = lirex::asView(webView);
  view->detach(host);
  view->release();
}
