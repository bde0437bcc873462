// The CC map document: {"version":1,"bindings":[{"cc":74,"path":"lfo1.rate",
// "curve":"exp"}, ...]}, also accepted as a bare array of bindings.
//
// Read by the processor from the controller's "lirex.ccMap" message, by the
// state reader for the "ccMap" member and by the bridge for the page's map;
// written into both state documents and the page's "lirex.ccMapChanged"
// notification. Bindings that lack "cc" or "path", name an unknown parameter
// or exceed the map's capacity are dropped silently; structural errors fail
// the whole value. Main thread only.
#pragma once

#include "ccmap/cc_map.h"
#include "json/json_reader.h"

#include <cstddef>
#include <string>

namespace lirex {

// True when the whole text is one CC map document (an object or an array,
// then only whitespace). `map` is replaced on success and left as it was on
// failure.
bool parseCcMapJson(const char* text, size_t length, CcMap& map);

// Reads one value at the reader's cursor as a CC map: map.count is reset,
// then bindings are appended. bindingsSeen is set when the value really was
// a map (an array, or an object with a "bindings" array); a value such as {}
// or {"version":1} succeeds with bindingsSeen false, so callers keep their
// previous map. On false `map` is partly filled and must be ignored.
bool parseCcMapValue(Reader& reader, CcMap& map, bool& bindingsSeen);

// Appends the document; bindings with a parameter outside the catalogue are
// left out, defaults are not written.
void writeCcMapJson(std::string& out, const CcMap& map);

// Appends {"type":"lirex.ccMapChanged","map":<document>}.
void writeCcMapChangedJson(std::string& out, const CcMap& map);

}  // namespace lirex
