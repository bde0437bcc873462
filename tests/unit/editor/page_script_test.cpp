// The scripts the web view runs in the page, evaluated in a real JavaScript
// engine (node, when installed): the page object, and deliveries whose
// messages carry everything the controller's peers can put into a text.
#include "editor/page_address.h"
#include "editor/page_script.h"
#include "editor/page_view_messages.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <unistd.h>

namespace lirex {
namespace {

namespace fs = std::filesystem;

// Runs script in node and returns what it printed; skips without node.
std::string runInNode(const std::string& script) {
  // The skip itself can't happen here, since GTEST_SKIP only leaves the function it stands in.
  // Callers get the text "no node" instead and must test for it before they compare the output.
  if (std::system("command -v node >/dev/null 2>&1") != 0) return "no node";
  // The process id keeps test programs that run at the same time from overwriting each other's
  // script. Calls within one process share the name, which works because each call removes its
  // file before it returns.
  const fs::path file = fs::temp_directory_path() / ("pendula-page-script-" + std::to_string(::getpid()) + ".js");
  // The unnamed stream is destroyed at the end of this statement, so the script is flushed and
  // closed before node opens it. Binary mode keeps the bytes as they are.
  std::ofstream(file, std::ios::binary) << script;
  // Standard error joins the output, so a syntax error or an uncaught exception in the script
  // shows up in the text the tests compare.
  FILE* pipe = popen(("node '" + file.string() + "' 2>&1").c_str(), "r");
  std::string output;
  char buffer[4096];
  size_t got;
  while (pipe && (got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, got);
  // pclose waits for node to end, so the script is removed only after its last use. The exit
  // status is ignored: tests judge the printed text alone.
  if (pipe) pclose(pipe);
  fs::remove(file);
  return output;
}

// A window whose message handler prints what the page posts, and the page
// object on it.
std::string pageWith(const std::string& body) {
  // Order matters: the fake window and console.error must exist before the page object's script
  // and the body run. Posted texts and reported errors each print a line with its own prefix,
  // which lets one output string show what happened and in what order.
  return std::string("var window = {webkit: {messageHandlers: {") + kPageMessageHandlerName +
         ": {postMessage: function (t) { console.log('posted ' + t); }}}}};\n"
         "console.error = function (e) { console.log('console.error ' + e.message); };\n" +
         pageHostScript() + "\n" + body;
}

// The first handler throws on both deliveries, yet the second still receives 'a' and 'b', and each
// error is reported rather than lost. The host script then runs a second time in the same page and
// must leave the existing object, with its handlers, in place.
TEST(PageHostScript, PostsRegistersAndDeliversToEveryHandler) {
  const std::string output = runInNode(pageWith(R"(
var first = window.lirexHost;
window.lirexHost.onMessage(function () { throw new Error('first throws'); });
window.lirexHost.onMessage(function (m) { console.log('second got ' + m.type); });
window.lirexHost._deliver({type: 'a'});
window.lirexHost._deliver({type: 'b'});
window.lirexHost.postMessage({type: 'lirex.ready', n: 1});
)" + pageHostScript() + "\nconsole.log(first === window.lirexHost ? 'kept' : 'replaced');\n"));
  if (output == "no node") GTEST_SKIP() << "node is not installed";
  EXPECT_EQ(output,
            "console.error first throws\nsecond got a\nconsole.error first throws\nsecond got b\n"
            "posted {\"type\":\"lirex.ready\",\"n\":1}\nkept\n");
}

TEST(PageDeliveryScript, MessagesArriveParsedWhateverTheirTexts) {
  struct Row {
    const char* name;
    std::string message;
    // JSON.stringify of what the page received.
    std::string received;
  };
  // The first three rows hold raw control bytes inside JSON strings, which a strict parser
  // refuses, so the delivery has to escape them. In the last row the line feed and tab stand
  // between tokens, where an escape would be a syntax error: they must go on counting as
  // whitespace, giving {"a":1}.
  const Row rows[] = {
      {"host name with a line feed and a tab", "{\"type\":\"lirex.hello\",\"host\":{\"hostName\":\"Line\nTab\tHost\"}}",
       "{\"type\":\"lirex.hello\",\"host\":{\"hostName\":\"Line\\nTab\\tHost\"}}"},
      {"bank name with a line feed and a tab", "{\"type\":\"lirex.bankState\",\"bank\":{\"name\":\"Kit\n\tOne\"}}",
       "{\"type\":\"lirex.bankState\",\"bank\":{\"name\":\"Kit\\n\\tOne\"}}"},
      {"every control byte", std::string("{\"t\":\"") + std::string("\x01\x1f\r\x7f", 4) + "\"}",
       "{\"t\":\"\\u0001\\u001f\\r\x7f\"}"},
      {"quotes and backslashes", "{\"t\":\"say \\\"hi\\\" \\\\ \\n\"}", "{\"t\":\"say \\\"hi\\\" \\\\ \\n\"}"},
      {"script breakers", "{\"t\":\"\\\");process.exit(3);//</script>\"}",
       "{\"t\":\"\\\");process.exit(3);//</script>\"}"},
      {"line and paragraph separators", "{\"t\":\"a\u2028b\u2029c\"}", "{\"t\":\"a\u2028b\u2029c\"}"},
      {"non-ASCII", "{\"t\":\"Gr\xc3\xbc\xc3\x9f \xf0\x9f\x8e\xb9\"}", "{\"t\":\"Gr\xc3\xbc\xc3\x9f \xf0\x9f\x8e\xb9\"}"},
      {"whitespace between tokens", "{\"a\":\n\t1}", "{\"a\":1}"},
  };
  std::string body = "window.lirexHost.onMessage(function (m) { console.log(JSON.stringify(m)); });\n";
  std::string expected;
  for (const Row& row : rows) {
    const std::optional<std::string> script = pageDeliveryScript(row.message);
    ASSERT_TRUE(script) << row.name;
    // The script must be a single line even when the message holds raw line feeds, inside or
    // outside its strings.
    EXPECT_EQ(script->find('\n'), std::string::npos) << row.name << ": a raw line break in the script";
    // A delivery that throws prints its own line and lets the later rows run. A syntax error is
    // different: node parses the whole file first, so one malformed delivery empties the output of
    // every row.
    body += "try { " + *script + " } catch (e) { console.log('threw ' + e.message); }\n";
    expected += row.received + "\n";
  }
  // All rows share one node run, and their lines are expected in table order. A text that broke
  // out of its string and reached process.exit(3) would cut the output short.
  const std::string output = runInNode(pageWith(body));
  if (output == "no node") GTEST_SKIP() << "node is not installed";
  EXPECT_EQ(output, expected);
}

// The five texts are a lone continuation byte, an overlong form, an encoded surrogate, a code
// point above U+10FFFF and a sequence cut off by the closing quote. Each gives no script at all,
// not a repaired one.
TEST(PageDeliveryScript, TextThatIsNotUtf8IsDropped) {
  for (const std::string& bad : {std::string("{\"t\":\"\x80\"}"), std::string("{\"t\":\"\xc0\x80\"}"),
                                std::string("{\"t\":\"\xed\xa0\x80\"}"), std::string("{\"t\":\"\xf5\x80\x80\x80\"}"),
                                std::string("{\"t\":\"\xe2\x82\"}")})
    EXPECT_FALSE(pageDeliveryScript(bad)) << bad;
}

TEST(PageAddress, OneHostNamePerRoot) {
  // The expected host name is written out, so any change in how a root becomes a name fails here,
  // even if different roots still get different names.
  EXPECT_EQ(uiStartPageAddress("/Library/Audio/Plug-Ins/VST3/Pendula.vst3/Contents/Resources/ui"),
            std::string(kUiScheme) + "://bundle-564a1bbd39985ee3/index.html");
  EXPECT_EQ(uiRootHash(""), 0x14650FB0739D0383ull);
  EXPECT_NE(uiStartPageAddress("/a/ui"), uiStartPageAddress("/b/ui"));
}

TEST(PageKeyFocus, OnlyTheKeyFocusMessage) {
  struct Row {
    const char* message;
    std::optional<bool> focused;
  };
  // Key order and extra nested values don't matter, but focused has to be a real boolean: 1 is
  // refused. The setParam row carries the wanted type name as another key's value, which a plain
  // text search would mistake for a match. The last row lacks its closing brace.
  const Row rows[] = {
      {R"({"type":"lirex.ui.keyFocus","focused":true})", true},
      {R"({"focused":false,"extra":[1,{"a":2}],"type":"lirex.ui.keyFocus"})", false},
      {R"({"type":"lirex.ui.keyFocus"})", std::nullopt},
      {R"({"type":"lirex.ui.keyFocus","focused":1})", std::nullopt},
      {R"({"type":"lirex.setParam","path":"lirex.ui.keyFocus","focused":true})", std::nullopt},
      {R"({"type":"lirex.ui.keyFocus","focused":true)", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(pageKeyFocus(row.message), row.focused) << row.message;
}

TEST(PageZoom, OnlyAZoomTheEditorOffers) {
  struct Row {
    const char* message;
    std::optional<double> zoom;
  };
  // 0.75 and 2 are accepted while 0.5 and 2.01 are refused, so an out-of-range zoom is dropped,
  // not clamped. The value must be a JSON number: the string "1.5" and NaN, which JSON doesn't
  // have, give nothing.
  const Row rows[] = {
      {R"({"type":"lirex.setZoom","value":1.5})", 1.5},
      {R"({"value":0.75,"type":"lirex.setZoom"})", 0.75},
      {R"({"type":"lirex.setZoom","value":2})", 2},
      {R"({"type":"lirex.setZoom","value":2.01})", std::nullopt},
      {R"({"type":"lirex.setZoom","value":0.5})", std::nullopt},
      {R"({"type":"lirex.setZoom","value":"1.5"})", std::nullopt},
      {R"({"type":"lirex.setZoom","value":NaN})", std::nullopt},
      {R"({"type":"lirex.setZoom"})", std::nullopt},
      {R"({"type":"lirex.setParam","path":"lirex.setZoom","value":1.5})", std::nullopt},
      {R"({"type":"lirex.setZoom","value":1.5)", std::nullopt},
  };
  for (const Row& row : rows) EXPECT_EQ(pageZoom(row.message), row.zoom) << row.message;
}

}  // namespace
}  // namespace lirex
