// Sound packs as the controller handles them: every bank message of the page,
// what reaches the processor, the processor's replies, bank presets applied
// to the parameters, and the exact bank state texts the page receives.
#include "tests/unit/banks/temp_folder.h"
#include "tests/unit/controller/controller_fixture.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <tuple>

using namespace Steinberg;
using namespace Steinberg::Vst;
using Kind = pendula::harness::RecordingComponentHandler::Kind;

namespace lirex::testing {
namespace {

namespace fs = std::filesystem;

// The id the host knows osc1.level by.
constexpr ParamID kOsc1Level = 3;
// Has the full 64 hex digits a hosted load needs; the cache folder is named after it.
constexpr const char* kDigest = "5f2b0c7e1d9a4386b0e2f1c3d4a5968778695a4b3c2d1e0f9a8b7c6d5e4f3a2b";
// The .invalid domain is reserved and never resolves, so a download tried by mistake cannot reach
// a server.
constexpr const char* kUrl = "https://packs.invalid/drums.zip";

const std::string kFactoryItems =
    R"({"id":"factory-1","name":"Pure Fifth"},{"id":"factory-2","name":"Golden Third"},)"
    R"({"id":"factory-3","name":"Octave Bloom"},{"id":"factory-4","name":"Tritone Web"},)"
    R"({"id":"factory-5","name":"Unison Drift"},{"id":"factory-6","name":"Deep Siren"},)"
    R"({"id":"factory-7","name":"Cathedral Fourth"})";

// A bank state text; runtime is the "runtime" member's text with its leading
// comma, error the "error" member's.
std::string bankState(const std::string& reason, const std::string& runtime = "", const std::string& error = "",
                      const std::string& pads = "{}") {
  // The two optional members sit in different places, runtime before the presets and error at the
  // very end. Arguments go in unescaped, and bankScoped is fixed to false, so states that list a
  // bank's own presets are written out in their tests.
  return R"({"type":"lirex.bankState","reason":")" + reason + R"(","stateVersion":1,"pads":)" + pads +
         R"(,"banks":[])" + runtime + R"(,"presets":{"bankScoped":false,"items":[)" + kFactoryItems + "]}" + error +
         "}";
}

// Brings its own leading comma. Both arguments must already be JSON text: a line feed in an id is
// passed as "\\n".
std::string errorMember(const std::string& code, const std::string& requestedId) {
  return R"(,"error":{"code":")" + code + R"(","requestedId":")" + requestedId + R"("})";
}

// The hosted-bank cache lives in a per-user data folder; these tests point
// it at a temporary folder of their own and put it back afterwards.
class ControllerBanksTest : public ControllerTest {
 protected:
  void SetUp() override {
    // Copied into a string before setenv, which may invalidate the pointer getenv returned.
    if (const char* previous = std::getenv("XDG_DATA_HOME")) savedDataHome = previous;
    setenv("XDG_DATA_HOME", dataHome.path().c_str(), 1);
    // Runs after the variable is set, so whatever the base fixture creates already sees the
    // temporary folder.
    ControllerTest::SetUp();
  }
  void TearDown() override {
    ControllerTest::TearDown();
    // An unset variable is put back as unset, not as an empty one; the optional keeps the two
    // apart.
    if (savedDataHome)
      setenv("XDG_DATA_HOME", savedDataHome->c_str(), 1);
    else
      unsetenv("XDG_DATA_HOME");
  }
  // The cache folder of kDigest, as if downloaded before.
  std::string cacheHostedBank() {
    const fs::path folder = fs::path(dataHome.path()) / "Lirex" / "banks" / kDigest;
    // An empty folder is enough for these tests: a load with this digest is then sent on with the
    // folder's path.
    fs::create_directories(folder);
    return folder.string();
  }
  void reply(const std::string& text) {
    // Only the text's bytes are sent, without the closing zero. The assertion can stand here
    // because the function returns void.
    ASSERT_EQ(notifyFromProcessor("lirex.runtimeBankResult", text.data(), static_cast<uint32_t>(text.size())),
              kResultOk);
  }
  std::vector<std::string> loadRequests() const {
    std::vector<std::string> found;
    for (const auto& message : peer->withId("lirex.loadRuntimeBank")) found.push_back(message.json.value_or("<none>"));
    return found;
  }
  // Empties what the page, the peer and the host handler have recorded. The controller keeps its
  // state, such as the last load request and the loaded presets.
  void clearRecords() {
    page.clear();
    peer->received.clear();
    handler->clear();
  }

  // Built before SetUp and destroyed after TearDown, so the folder exists for as long as the
  // variable points to it.
  TempFolder dataHome;
  std::optional<std::string> savedDataHome;
};

TEST_F(ControllerBanksTest, PageRequests) {
  const std::string cached = cacheHostedBank();
  // A hosted bank is found by its digest, so the bankPath given here must not show up in the
  // request.
  const std::string hostedLoad = std::string(R"({"type":"lirex.loadBank","source":"hosted","url":")") + kUrl +
                                 R"(","sha256":")" + kDigest + R"(","instrument":"kit","bankPath":"/ignored"})";
  const struct {
    const char* name;
    std::string message;
    std::vector<std::string> page;
    // Source, folder, digest and instrument, one per line. A field the page left out keeps its
    // empty line, so the processor can count on the positions: "/packs/b" alone is followed by two
    // line feeds.
    std::vector<std::string> requests;  // "lirex.loadRuntimeBank" texts
  } cases[] = {
      {"query", R"({"type":"lirex.getBankState"})", {bankState("query")}, {}},
      {"compiled bank id", R"({"type":"lirex.loadBank","source":"embedded","id":"bank-a"})",
       {bankState("loadBank", "", errorMember("bank-missing", "bank-a"))}, {}},
      {"compiled bank id without a source", R"({"type":"lirex.loadBank","id":"bank-b"})",
       {bankState("loadBank", "", errorMember("bank-missing", "bank-b"))}, {}},
      {"folder without a path", R"({"type":"lirex.loadBank","source":"user-folder","bankPath":""})",
       {bankState("loadBank", "", errorMember("bank-missing", "user-folder"))}, {}},
      {"folder", R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/a","sha256":"ab","instrument":"kit"})",
       {}, {"user-folder\n/packs/a\nab\nkit"}},
      // The request travels as one line per field: a field with a line
      // feed cannot be sent.
      {"instrument with a line feed",
       R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/a","instrument":"kit\nx"})",
       {bankState("loadBank", "", errorMember("bank-missing", "kit\\nx"))}, {}},
      {"folder with a line feed", R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/a\nb"})",
       {bankState("loadBank", "", errorMember("bank-missing", "/packs/a\\nb"))}, {}},
      {"any other source is a folder", R"({"type":"lirex.loadBank","source":"factory-disk","bankPath":"/packs/b"})", {},
       {"factory-disk\n/packs/b\n\n"}},
      {"hosted bank already in the cache", hostedLoad, {}, {"hosted\n" + cached + "\n" + kDigest + "\nkit"}},
      {"hosted bank with a short digest",
       std::string(R"({"type":"lirex.loadBank","source":"hosted","url":")") + kUrl + R"(","sha256":"abc"})",
       {bankState("loadBank", "", errorMember("bank-fetch-failed", kUrl))}, {}},
      {"hosted bank over plain http",
       std::string(R"({"type":"lirex.loadBank","source":"hosted","url":"http://packs.invalid/x.zip","sha256":")") +
           std::string(64, 'e') + R"("})",
       {bankState("loadBank", "", errorMember("bank-fetch-failed", "http://packs.invalid/x.zip"))}, {}},
      {"folder picker", R"({"type":"lirex.pickFolder"})",
       {R"({"type":"lirex.folderPicked","ok":false,"error":"this build has no folder picker"})"}, {}},
      {"unknown bank preset", R"({"type":"lirex.loadBankPreset","id":"nosuch"})",
       {bankState("loadBank", "", errorMember("bank-missing", "nosuch"))}, {}},
      // Not bank messages: nothing happens.
      {"load naming nothing", R"({"type":"lirex.loadBank","source":"embedded"})", {}, {}},
      {"preset without an id", R"({"type":"lirex.loadBankPreset"})", {}, {}},
      {"pads message without pads", R"({"type":"lirex.setPadOverrides"})", {}, {}},
  };
  // All rows run on one controller. Only the records are cleared between them, so a row must not
  // depend on a fresh bank state.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearRecords();
    deliver(c.message);
    // A load that is sent on leaves the page without an answer for now, while a refused one
    // answers at once and sends nothing.
    EXPECT_EQ(page, c.page);
    EXPECT_EQ(loadRequests(), c.requests);
    // loadRequests looks at one message id only; the total count catches messages with any other
    // id.
    EXPECT_EQ(peer->received.size(), c.requests.size()) << "nothing else reaches the processor";
    EXPECT_TRUE(edits().empty());
  }
}

TEST_F(ControllerBanksTest, RepliesFromTheProcessor) {
  // Source and locator are those of the load request, since the "ok" reply names neither.
  const std::string folderRuntime = R"(,"runtime":{"source":"user-folder","locator":"/packs/a","positionings":[]})";
  deliver(R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/a"})");
  reply("ok");
  EXPECT_EQ(page.back(), bankState("loadBank", folderRuntime)) << "an accepted bank without presets keeps the factory list";
  deliver(R"({"type":"lirex.getBankState"})");
  // Asking again gives the same facts and differs only in the reason, so an accepted bank is
  // remembered between messages.
  EXPECT_EQ(page.back(), bankState("query", folderRuntime));

  // A refusal forgets the bank and names the request by its folder ...
  reply("bank-too-large\nthe engine refused the staged bank (arena capacity)");
  // No instrument was asked for, so the folder of the last request stands in as requestedId, and
  // the runtime member is gone.
  EXPECT_EQ(page.back(), bankState("loadBank", "", errorMember("bank-too-large", "/packs/a")));
  EXPECT_FALSE(controller->banks().runtimeActive());

  // ... or by its instrument when one was asked for.
  deliver(R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/a","instrument":"kit"})");
  // Only the code before the line feed reaches the page's error; the sentence after it is absent
  // from the text expected below.
  reply("bank-instrument-unknown\nbank demo has no instrument or kit \"kit\" (the bank lists none)");
  EXPECT_EQ(page.back(), bankState("loadBank", "", errorMember("bank-instrument-unknown", "kit")));

  // A reply without a payload is not a reply.
  const size_t sent = page.size();
  // The notification itself is still accepted. Only the bank state is left untouched and the page
  // hears nothing.
  EXPECT_EQ(notifyFromProcessor("lirex.runtimeBankResult", nullptr, 0), kResultOk);
  EXPECT_EQ(page.size(), sent);
}

TEST_F(ControllerBanksTest, BankPresetsReachTheParametersAndThePage) {
  // The lifecycle message expected below goes to a page that has subscribed to it.
  subscribe(R"("lifecycle")");
  deliver(R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/a","instrument":"kit"})");
  // The first "kit" line is the instrument and the second, though equal, is a positioning. The
  // preset names "kit" too, the instrument already loaded, so applying it needs no reload.
  reply("ok\n\nkit\tKit One\tkits\nkit\tKit One\tkits\nroom\tRoom\n"
        "\x01" "bright\tBright\tkit\tosc1.level=0.25\x1Fno.such=1\x1Ftuning.key=abc");
  // "no.such" stays in the list because its value is a number; whether a parameter of that name
  // exists matters only when the preset is applied. "tuning.key" is dropped here already, since
  // "abc" is not a number.
  EXPECT_EQ(page.back(),
            R"({"type":"lirex.bankState","reason":"loadBank","stateVersion":1,"pads":{},"banks":[],)"
            R"("runtime":{"source":"user-folder","locator":"/packs/a","instrument":{"id":"kit","name":"Kit One",)"
            R"("list":"kits"},"positionings":[{"id":"kit","name":"Kit One","list":"kits"},)"
            R"({"id":"room","name":"Room","list":""}]},)"
            R"("presets":{"bankScoped":true,"items":[{"id":"bright","name":"Bright","instrument":"kit",)"
            R"("params":{"osc1.level":0.25,"no.such":1}}]}})");

  // Drops the messages of the load, so the page indexes below count from the preset alone.
  clearRecords();
  deliver(R"({"type":"lirex.loadBankPreset","id":"bright"})");
  // One complete host edit of the one catalogue parameter; the unknown id is
  // ignored.
  using Edit = std::tuple<Kind, ParamID, double>;
  std::vector<Edit> made;
  // Only PerformEdit has a value worth comparing; the begin and end calls are set to 0 so that
  // whole tuples can be compared.
  for (const auto& call : edits()) made.emplace_back(call.kind, call.id, call.kind == Kind::PerformEdit ? call.value : 0);
  EXPECT_EQ(made, (std::vector<Edit>{{Kind::BeginEdit, kOsc1Level, 0},
                                     {Kind::PerformEdit, kOsc1Level, 0.25},
                                     {Kind::EndEdit, kOsc1Level, 0}}));
  EXPECT_EQ(controller->getParamNormalized(kOsc1Level), 0.25);

  // The order is fixed: first the changed parameter, then the event that names the preset, and
  // last the bank state.
  ASSERT_EQ(page.size(), 3u);
  EXPECT_EQ(page[0], R"({"type":"lirex.paramChanged","path":"osc1.level","value":0.25,"normalized":0.25})");
  EXPECT_EQ(page[1], R"({"type":"lirex.lifecycle","events":[{"seq":2,"timeMs":0,"kind":"presetLoaded",)"
                     R"("detail":{"id":"bright","name":"Bright","origin":"bank"}}]})");
  // rfind with position 0 can only match at the start, which makes it a prefix test.
  EXPECT_EQ(page[2].rfind(R"({"type":"lirex.bankState","reason":"loadBank",)", 0), 0u) << page[2];
  EXPECT_EQ(peer->withId("lirex.diag.presetLoaded").size(), 1u);
  EXPECT_EQ(peer->withId("lirex.diag.presetLoaded")[0].json, "bright") << "the id's bytes, not JSON";
  EXPECT_STREQ(controller->currentPresetState().currentId, "bright");
  EXPECT_STREQ(controller->currentPresetState().currentName, "Bright");
}

TEST_F(ControllerBanksTest, PresetNamesAreCutToTheirBuffers) {
  // Longer than the 95 characters that are kept, so the cut shows.
  const std::string longId(120, 'i');
  deliver(R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/p"})");
  // The third line is empty, so the bank names no instrument, and neither does the preset. It is
  // therefore applied without another load.
  reply("ok\n\n\n\x01" + longId + "\t" + std::string(100, 'n') + "\t\tosc1.level=1");
  deliver(R"({"type":"lirex.loadBankPreset","id":")" + longId + R"("})");
  // The kept text ends after 95 characters with a closing zero, which building a std::string from
  // the buffer relies on.
  EXPECT_EQ(std::string(controller->currentPresetState().currentId), longId.substr(0, 95));
  EXPECT_EQ(std::string(controller->currentPresetState().currentName), std::string(95, 'n'));
  EXPECT_EQ(peer->withId("lirex.diag.presetLoaded")[0].json, longId) << "the processor gets the whole id";
}

TEST_F(ControllerBanksTest, PresetOfAnotherInstrumentReloadsThroughTheCache) {
  const std::string cached = cacheHostedBank();
  deliver(std::string(R"({"type":"lirex.loadBank","source":"hosted","url":")") + kUrl + R"(","sha256":")" + kDigest +
          R"("})");
  reply("ok\n\nkit\tKit\tkits\n\x01" "soft\tSoft\tpads\tosc1.level=0.5");
  // The page sees the bank's address, while the processor was given the cache folder.
  EXPECT_NE(page.back().find(std::string(R"("runtime":{"source":"hosted","locator":")") + kUrl + "\""),
            std::string::npos)
      << "a hosted bank is known by its address: " << page.back();

  clearRecords();
  deliver(R"({"type":"lirex.loadBankPreset","id":"soft"})");
  // The reload looks up the cache folder again from the remembered digest, so the processor gets a
  // local path and not the address. "pads" comes from the preset.
  EXPECT_EQ(loadRequests(), (std::vector<std::string>{"hosted\n" + cached + "\n" + kDigest + "\npads"}));
  // Begin, perform and end for the single value osc1.level.
  EXPECT_EQ(edits().size(), 3u) << "the values are applied at once";
  EXPECT_TRUE(pageMessages("lirex.bankState").empty()) << "the state follows the reply";
}

// With an editor's folder chooser installed, the page's request opens it and
// the page hears only its answer, whenever it comes; once the editor is
// gone, requests are refused again.
TEST_F(ControllerBanksTest, TheEditorsFolderChooserAnswersThePage) {
  int shown = 0;
  // The chooser only counts that it was opened; the answer is given separately through
  // onFolderChosen, as from a dialog that closes later.
  controller->setFolderChooser([&shown] { ++shown; });
  const struct {
    const char* name;
    // No value means the dialog was cancelled, which the page is told apart from an error.
    std::optional<std::string> folder;
    std::string answer;
  } cases[] = {
      {"chosen", "/home/m\xc3\xbcsic/Packs \"Drums\"",
       std::string(R"({"type":"lirex.folderPicked","ok":true,"path":"/home/m)") + "\xc3\xbc" +
           R"(sic/Packs \"Drums\""})"},
      {"cancelled", std::nullopt, R"({"type":"lirex.folderPicked","ok":false,"cancelled":true})"},
      {"not UTF-8", std::string("/packs/\xff"),
       R"({"type":"lirex.folderPicked","ok":false,"error":"the chosen folder's path is not UTF-8 text"})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearRecords();
    const int before = shown;
    deliver(R"({"type":"lirex.pickFolder"})");
    // Compared with the count before this row, so the request opened the chooser exactly once.
    EXPECT_EQ(shown, before + 1);
    EXPECT_TRUE(page.empty()) << "answered before the musician did";
    // A path in UTF-8 goes through with its bytes unchanged and its quotes escaped. The byte 0xFF
    // cannot occur in UTF-8, so that path is answered with an error and not put into the JSON
    // text.
    controller->onFolderChosen(c.folder);
    EXPECT_EQ(page, std::vector<std::string>{c.answer});
  }
  // Removes the lambda, which refers to the local counter, before that counter goes out of scope.
  controller->setFolderChooser(nullptr);
  clearRecords();
  deliver(R"({"type":"lirex.pickFolder"})");
  EXPECT_EQ(page, std::vector<std::string>{
                      R"({"type":"lirex.folderPicked","ok":false,"error":"this build has no folder picker"})"});
}

TEST_F(ControllerBanksTest, PadOverridesGoToTheProcessorAndThePage) {
  deliver(R"({"type":"lirex.setPadOverrides","pads":{"kick":{"gain":0.5,"transpose":-2}}})");
  const auto sent = peer->withId("lirex.padOverrides");
  ASSERT_EQ(sent.size(), 1u);
  // The members come in another order than the page sent them: the text is written anew from the
  // parsed set, and processor and page get the same one.
  const std::string pads = R"({"kick":{"transpose":-2,"gain":0.5}})";
  EXPECT_EQ(sent[0].json, pads);
  EXPECT_EQ(page, (std::vector<std::string>{bankState("setPadOverrides", "", "", pads)}));

  // A set the processor cannot be sent is not kept.
  controller->disconnect(peer);
  // The first set's messages must go, or the empty page checked below would prove nothing.
  clearRecords();
  deliver(R"({"type":"lirex.setPadOverrides","pads":{}})");
  EXPECT_TRUE(page.empty());
  // The set that was turned down is empty, so a size of 1 means the "kick" entry is still the one
  // in force.
  EXPECT_EQ(controller->banks().padOverrides().size(), 1u);
  // Restores the connection the test began with, so the fixture's teardown finds its peer
  // connected.
  controller->connect(peer);
}

// A host that cannot create messages: the controller can never reach its
// processor.
class MessagelessHost : public pendula::hosting::HostApplication {
 public:
  // Refuses every class, messages included, and clears the out pointer so that no caller picks up
  // a stale one.
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID, Steinberg::TUID, void** obj) override {
    if (obj) *obj = nullptr;
    return kResultFalse;
  }
};

TEST(ControllerBanksWithoutMessages, ALoadThatCannotBeSentReportsMissing) {
  auto* host = new MessagelessHost();
  auto* controller = new LirexController();
  ASSERT_EQ(controller->initialize(host), kResultOk);
  std::vector<std::string> page;
  // The sink refers to the local vector, so it has to be taken out again before the vector is
  // destroyed.
  controller->setBridgeSink([&page](const std::string& message) { page.push_back(message); });
  const std::string load = R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/a"})";
  controller->handleBridgeMessage(load.data(), load.size());
  // The answer comes within the call, as no reply can ever follow. Its code is "missing", not the
  // "bank-missing" of a load that names no usable bank, and it carries the folder.
  EXPECT_EQ(page, (std::vector<std::string>{bankState("loadBank", "", errorMember("missing", "/packs/a"))}));
  controller->setBridgeSink(nullptr);
  // terminate comes before the release, and the host is released last because the controller was
  // initialized with it.
  controller->terminate();
  controller->release();
  host->release();
}

}  // namespace
}  // namespace lirex::testing
