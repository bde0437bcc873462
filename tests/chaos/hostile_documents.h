// Texts the chaos host feeds the plug-in: state documents, page messages
// and processor message payloads, each drawn from well-formed ones, their
// near misses (cut short, bytes changed, members of the wrong kind) and
// plain garbage.
#pragma once

#include "tests/chaos/chaos_random.h"

#include <string>
#include <vector>

namespace pendula::chaos {

// A state document to restore, given the current one; bank references name
// only the given folders.
std::string hostileStateDocument(ChaosRandom& random, const std::string& current,
                                 const std::vector<std::string>& packRoots);
// One message from the page. Bank requests name only the given folders:
// nothing here may start a download.
std::string hostilePageMessage(ChaosRandom& random, const std::vector<std::string>& packRoots);
// A "json" payload for a processor message.
std::string hostilePayload(ChaosRandom& random);
// The text with a few bytes replaced, inserted or removed.
std::string mangled(ChaosRandom& random, std::string text);

}  // namespace pendula::chaos
