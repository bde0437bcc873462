#include "controller/page_bridge.h"

#include "controller/bridge_texts.h"
#include "params/param_catalogue.h"

#include <utility>

namespace lirex {

void PageBridge::setSink(Sink newSink) { sink = std::move(newSink); }

void PageBridge::send(const std::string& json) const {
  if (!sink) return;
  // A copy: the sink may install another sink (or none) while it runs.
  const Sink current = sink;
  current(json);
}

void PageBridge::sendParamChanged(uint32_t id, double normalized) const {
  if (id >= LIREX_PARAM_COUNT || !sink) return;
  std::string out;
  writeParamChangedJson(out, id, normalized);
  send(out);
}

void PageBridge::expectEcho(uint32_t id, double normalized) { echo = Echo{id, normalized}; }

void PageBridge::reportParamChange(uint32_t id, double normalized) {
  if (echo && echo->id == id && echo->normalized == normalized) {
    // The controller applying the page's own edit: the page knows already.
    echo.reset();
    return;
  }
  sendParamChanged(id, normalized);
}

}  // namespace lirex
