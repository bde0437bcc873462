// PageBridge: the controller's end of the editor page's channel.
//
// It holds the sink the view installs and hands it the controller's message
// texts (dropped while none is installed), tells the page of parameter
// changes, and keeps the echo rule: a value the page sets is applied through
// the controller's own setParamNormalized, which reports it like any other
// change; that one report, the echo, is not sent back to the page, which
// shows the value already. It also remembers whether the page has had its
// hello.
// Main thread only.
#pragma once

#include "editor/bridge_host.h"

#include <cstdint>
#include <optional>
#include <string>

namespace lirex {

class PageBridge {
 public:
  using Sink = BridgeHost::Sink;

  // Replaces the sink; an empty one drops every message.
  void setSink(Sink sink);
  bool connected() const { return static_cast<bool>(sink); }
  void send(const std::string& json) const;

  // "lirex.paramChanged" for parameters 0..20 while a sink is installed.
  void sendParamChanged(uint32_t id, double normalized) const;

  // The page sets parameter id to normalized: the next change reported for
  // exactly that id and value (the controller applying it) is its echo.
  void expectEcho(uint32_t id, double normalized);
  // A parameter changed: the page hears of it unless it is the awaited echo,
  // which is consumed instead.
  void reportParamChange(uint32_t id, double normalized);

  // The hello went out; it stays sent until the editor closes.
  void noteHelloSent() { helloSent_ = true; }
  void noteEditorClosed() { helloSent_ = false; }
  bool helloSent() const { return helloSent_; }

 private:
  struct Echo {
    uint32_t id;
    double normalized;
  };

  Sink sink;
  std::optional<Echo> echo;
  bool helloSent_ = false;
};

}  // namespace lirex
