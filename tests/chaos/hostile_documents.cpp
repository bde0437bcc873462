/*
 * Builds the texts for the chaos host's state, page and processor steps out of small JSON writers
 * that append to strings. The writers for numbers, values and paths feed those for pad overrides,
 * bank references and whole state documents, and the public functions pick among these, garbage
 * and damaged text. Every choice comes from the ChaosRandom passed in, so the order of the draws
 * is part of what a seed replays. The functions taking pack folders need at least one, because
 * drawing from none would divide by zero.
 */
#include "tests/chaos/hostile_documents.h"

#include "params/param_catalogue.h"

#include <cstdint>

using lirex::LIREX_PARAMS;
using lirex::LIREX_PARAM_COUNT;

namespace pendula::chaos {

namespace {

constexpr size_t kOversizedBytes = 1 << 20;
constexpr size_t kHostileNesting = 50000;
// Depth at which jsonValue stops opening arrays and objects.
constexpr int kDeepestValue = 3;

// Characters that matter to a JSON reader, so mangling hits its decisions.
const char kJsonAlphabet[] = "{}[]:,\"\\0123456789.eE+-ntfrua \x01\xC3\xFF";

// Returns text and not a double, because literals such as 1e999 or the 30-digit integer would lose
// their form in one. The two long integers lie one past the unsigned and one below the signed
// 64-bit range.
std::string jsonNumber(ChaosRandom& random) {
  switch (random.below(6)) {
    case 0:
      return random.pick<const char*>({"1e308", "-1e308", "1e999", "-0", "4.9e-324", "1e-400", "18446744073709551616",
                                       "-9223372036854775809", "0.00000000000000000000000001", "123456789012345678901234567890"});
    case 1:
      return std::to_string(random.between(-1000000, 1000000));
    default:
      return std::to_string(random.uniform(-30, 500));
  }
}

std::string jsonValue(ChaosRandom& random, int depth) {
  // At the depth limit the draw covers 0 to 4, which leaves out the array and object cases and so
  // ends the recursion. From depth 0 at most three containers nest.
  switch (random.below(depth < kDeepestValue ? 7 : 5)) {
    case 0:
      return random.pick<const char*>({"null", "true", "false"});
    case 1:
      // The doubled backslashes put JSON escapes into the text, among them a NUL and a lone
      // surrogate, while the two hex bytes are one raw UTF-8 character.
      return "\"" + random.pick<std::string>({"", "saw", "osc1.wave", "\\u0000", "\\ud800", "\xC3\xA9", "a\\\"b"}) + "\"";
    case 5:
      return "[" + jsonValue(random, depth + 1) + "," + jsonValue(random, depth + 1) + "]";
    case 6:
      return "{\"" + std::string(1, static_cast<char>('a' + random.below(26))) + "\":" + jsonValue(random, depth + 1) + "}";
    default:
      return jsonNumber(random);
  }
}

// One path in ten is a near miss, such as a real-looking name in capitals; the others come from
// the parameter table.
const char* randomPath(ChaosRandom& random) {
  if (random.chance(0.1)) return random.pick<const char*>({"", "osc3.wave", "OSC1.WAVE", "osc1.wave\\u0000"});
  return LIREX_PARAMS[random.below(LIREX_PARAM_COUNT)].path;
}

// Zero to three pads with keys drawn independently, so a key can occur twice. Half the documents
// carry version 1, the others 2 or the string "1".
std::string padOverrides(ChaosRandom& random) {
  std::string pads = "{";
  const int64_t count = random.between(0, 3);
  for (int64_t i = 0; i < count; ++i) {
    if (i) pads += ",";
    pads += "\"" + std::to_string(random.between(0, 300)) + "\":{\"gain\":" + jsonNumber(random) + "}";
  }
  return "{\"v\":" + random.pick<std::string>({"1", "1", "2", "\"1\""}) + ",\"pads\":" + pads + "}}";
}

// A bank reference naming one of the pack folders; never a hosted one, so
// that a restore looks in no download cache.
std::string bankReference(ChaosRandom& random, const std::vector<std::string>& packRoots) {
  // The leading comma lets this follow the params object, which generatedStateDocument writes
  // first.
  return ",\"bank\":{\"version\":1,\"id\":\"" + random.pick<std::string>({"demo", "", "other"}) +
         "\",\"locator\":\"" + packRoots[random.below(packRoots.size())] + "\",\"source\":\"" +
         random.pick<std::string>({"user-folder", "embedded", "elsewhere"}) + "\",\"instrument\":\"" +
         random.pick<std::string>({"a", "", "zz"}) + "\"}";
}

std::string generatedStateDocument(ChaosRandom& random, const std::vector<std::string>& packRoots) {
  std::string out = "{\"params\":{";
  const int64_t count = random.between(0, 8);
  for (int64_t i = 0; i < count; ++i) {
    if (i) out += ",";
    // Paths are drawn with repetition, so one object can name the same parameter twice with
    // different values.
    out += "\"" + std::string(randomPath(random)) + "\":" + (random.chance(0.8) ? jsonNumber(random) : jsonValue(random, 0));
  }
  out += "}";
  if (random.chance(0.5)) out += ",\"variation\":" + jsonNumber(random);
  if (random.chance(0.3))
    out += ",\"ccMap\":{\"bindings\":[{\"cc\":" + jsonNumber(random) + ",\"param\":\"" + randomPath(random) + "\"}]}";
  if (random.chance(0.2)) out += ",\"sampler\":" + padOverrides(random);
  if (random.chance(0.15)) out += bankReference(random, packRoots);
  // Puts a parameter path beside params instead of inside it, with a value of any JSON kind.
  if (random.chance(0.2)) out += ",\"" + std::string(randomPath(random)) + "\":" + jsonValue(random, 0);
  return out + "}";
}

}  // namespace

std::string mangled(ChaosRandom& random, std::string text) {
  const int64_t edits = random.between(1, 4);
  for (int64_t i = 0; i < edits; ++i) {
    // The position may equal the length, which lets an insertion append. A replacement or removal
    // there does nothing, so the text can come back unchanged.
    const size_t at = text.empty() ? 0 : random.below(text.size() + 1);
    // The size less one leaves out the terminating NUL of the array.
    const char c = kJsonAlphabet[random.below(sizeof kJsonAlphabet - 1)];
    switch (random.below(3)) {
      case 0:
        if (at < text.size()) text[at] = c;
        break;
      case 1:
        text.insert(at, 1, c);
        break;
      default:
        if (at < text.size()) text.erase(at, 1);
    }
  }
  return text;
}

// Two of the seven draws build a new document; the others garble, cut, damage or inflate, or send
// bare nesting.
std::string hostileStateDocument(ChaosRandom& random, const std::string& current,
                                 const std::vector<std::string>& packRoots) {
  switch (random.below(7)) {
    case 0:
      return random.bytes(random.below(600));
    case 1:
      // Cuts anywhere from nothing at all to the whole text, so an intact document can come out
      // too.
      return current.substr(0, random.below(current.size() + 1));
    case 2:
      return mangled(random, current);
    // Dropping the first character removes the current document's opening brace, so its members
    // follow the padding in one object. This needs a current text that is not empty. Trailing
    // spaces, the other form, are legal JSON whitespace.
    case 3:
      // Far larger than any document, with a valid one inside it.
      return random.chance(0.5) ? "{\"padding\":\"" + std::string(kOversizedBytes, 'a') + "\"," + current.substr(1)
                                : current + std::string(kOversizedBytes, ' ');
    case 4:
      // The brackets balance, so depth is the one thing unusual about the text.
      return "{\"params\":" + std::string(kHostileNesting, '[') + std::string(kHostileNesting, ']') + "}";
    default:
      return random.chance(0.2) ? mangled(random, generatedStateDocument(random, packRoots))
                                : generatedStateDocument(random, packRoots);
  }
}

// Picks a message type, fills in its members and damages a quarter of the results at the end.
std::string hostilePageMessage(ChaosRandom& random, const std::vector<std::string>& packRoots) {
  std::string message;
  switch (random.below(12)) {
    case 0:
      message = R"({"type":"lirex.ready"})";
      break;
    case 1:
      message = R"({"type":"lirex.getState"})";
      break;
    // Two draws share this case, making parameter changes twice as likely as each other type.
    case 2:
    case 3:
      message = "{\"type\":\"lirex.setParam\",\"path\":\"" + std::string(randomPath(random)) +
                "\",\"value\":" + (random.chance(0.8) ? jsonNumber(random) : jsonValue(random, 0)) + "}";
      break;
    case 4:
      message = "{\"type\":\"" + random.pick<std::string>({"lirex.beginEdit", "lirex.endEdit"}) + "\",\"path\":\"" +
                randomPath(random) + "\"}";
      break;
    case 5:
      message = "{\"type\":\"lirex.loadFactoryPreset\",\"id\":" +
                random.pick<std::string>({"\"pure-fifth\"", "\"deep-siren\"", "\"\"", "7", "null", "\"nope\""}) + "}";
      break;
    case 6:
      message = "{\"type\":\"lirex.diag.subscribe\",\"feeds\":[\"" +
                random.pick<std::string>({"transport", "lifecycle", "ccActivity", "", "all"}) + "\"],\"hz\":" +
                jsonNumber(random) + "}";
      break;
    case 7:
      message = "{\"type\":\"" + random.pick<std::string>({"lirex.noteOn", "lirex.noteOff"}) +
                "\",\"note\":" + jsonNumber(random) + ",\"velocity\":" + jsonNumber(random) + "}";
      break;
    case 8:
      message = "{\"type\":\"lirex.setState\",\"state\":" + generatedStateDocument(random, packRoots) + "}";
      break;
    case 9:
      message = "{\"type\":\"lirex.loadBank\",\"source\":\"" +
                random.pick<std::string>({"user-folder", "", "embedded", "elsewhere"}) + "\",\"bankPath\":\"" +
                packRoots[random.below(packRoots.size())] + "\",\"instrument\":\"" +
                random.pick<std::string>({"a", "", "zz"}) + "\"}";
      break;
    case 10:
      message = "{\"type\":\"lirex.setCcMap\",\"map\":" + jsonValue(random, 0) + "}";
      break;
    default:
      // Returns at once, so these texts skip the damage step below.
      return random.chance(0.5) ? random.bytes(random.below(200)) : "{\"type\":" + jsonValue(random, 0) + "}";
  }
  // The cut drops at least the last character. Each case that gets here has set a message, so the
  // length is not zero.
  if (random.chance(0.25)) return random.chance(0.5) ? mangled(random, message) : message.substr(0, random.below(message.size()));
  return message;
}

// Can come out empty, for example when zero random bytes are drawn; processorMessage then sends
// its message without a payload.
std::string hostilePayload(ChaosRandom& random) {
  switch (random.below(4)) {
    case 0:
      return random.bytes(random.below(300));
    case 1:
      return "{\"bindings\":[{\"cc\":" + jsonNumber(random) + ",\"param\":\"" + randomPath(random) + "\"}]}";
    case 2:
      return "{\"v\":1,\"pads\":{\"" + std::to_string(random.between(0, 300)) + "\":{\"gain\":" + jsonNumber(random) + "}}}";
    default:
      return mangled(random, jsonValue(random, 0));
  }
}

}  // namespace pendula::chaos
