// The transport feed: comparing two TransportFacts and writing one as the
// "lirex.transport" message the page receives.
#pragma once

#include "diagnostics/transport_fact.h"

#include <string>

namespace lirex {

// Whether two facts differ in a reported property. The moving positions
// (atFrame, ppqPosition, barPositionPpq, projectTimeSamples) are not compared,
// so a playing transport does not count as changed at every block.
bool differsFrom(const TransportFact& fact, const TransportFact& other);

void writeDiagnosticTransportJson(std::string& out, const TransportFact& fact);

}  // namespace lirex
