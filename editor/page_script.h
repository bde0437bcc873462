// The two scripts the web view runs in the page: the page object
// window.lirexHost, injected before any page script, and one delivery of a
// controller message.
//
// A delivery hands the page the message as a string that the page parses,
// so no byte of a message (texts from the host, a sound pack or the page
// itself) is ever evaluated as script; the page still receives a parsed
// object.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace lirex {

// The name of the script message handler the page posts to.
constexpr const char* kPageMessageHandlerName = "lirex";

// window.lirexHost with postMessage (JSON text to the "lirex" handler),
// onMessage (appends a handler) and _deliver (calls every handler in order;
// one that throws is logged to the console and the rest still run). Does
// nothing when window.lirexHost exists already.
const std::string& pageHostScript();

// window.lirexHost && window.lirexHost._deliver(JSON.parse("...")); with the
// message as a JavaScript string literal. The controller's JSON writers
// keep control bytes raw inside strings (a host name, a bank name read from
// a \n escape), which JSON.parse refuses: they are escaped first, so the
// message arrives intact. Nothing for text that is not valid UTF-8.
std::optional<std::string> pageDeliveryScript(std::string_view message);

// Whether text is valid UTF-8 throughout, as every text for the page must be.
bool isUtf8Text(std::string_view text);

}  // namespace lirex
