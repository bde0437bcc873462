// The bank control against a recording host: the page's bank messages, the
// processor's replies and the exact bank state texts.
#include "controller/bank_control.h"
#include "controller/bridge_message.h"

#include <gtest/gtest.h>


namespace lirex {
namespace {

// Keeps each call of the control in a list of its own, so a test can compare what was asked of the
// host and in which order within one kind. The order between different kinds is not kept.
class RecordingBankHost : public BankControlHost {
 public:
  void sendBankJson(const std::string& text) override { sent.push_back(text); }
  void editParam(uint32_t index, double plain) override { edits.emplace_back(index, plain); }
  // Leaves no record, so reading a parameter does not count as acting on a message.
  double readParam(uint32_t) override { return 0; }
  void requestRuntimeBank(const std::string& source, const std::string& path, const std::string& sha256,
                          const std::string& instrument) override {
    // One line per request, with bars between the four fields, so a test compares all of them at
    // once.
    requests.push_back(source + "|" + path + "|" + sha256 + "|" + instrument);
  }
  // The set is recorded before the verdict is given, so a refused set still shows up in calls().
  bool applyPadOverrides(const SamplerPadOverrides& overrides) override {
    appliedPads.push_back(overrides);
    return acceptPads;
  }
  // Answers at once, as a host without a chooser does, through the control
  // it was asked by.
  void pickFolder() override {
    ++folderRequests;
    // A path that is not empty means a folder was chosen; otherwise the error text tells a failure
    // from a cancelled choice.
    if (answerPicks) answerPicks->answerFolderPick(!pickedPath.empty(), pickedPath, pickError);
  }
  void notePresetSelected(const std::string& id, const std::string& name) override {
    selected.push_back(id + "|" + name);
  }

  std::vector<std::string> sent, requests, selected;
  std::vector<std::pair<uint32_t, double>> edits;
  std::vector<SamplerPadOverrides> appliedPads;
  bool acceptPads = true;
  std::string pickedPath, pickError;
  int folderRequests = 0;
  // Borrowed, not owned. While it is null a folder request stays open until the test answers it
  // itself.
  BankControl* answerPicks = nullptr;

  // Grows with each recorded call except folder requests, which are counted apart in
  // folderRequests.
  size_t calls() const { return sent.size() + requests.size() + selected.size() + edits.size() + appliedPads.size(); }
};

// The preset list the page gets while no bank has brought presets of its own. The order is part of
// the compared text.
const std::string kFactoryItems =
    R"({"id":"factory-1","name":"Pure Fifth"},{"id":"factory-2","name":"Golden Third"},)"
    R"({"id":"factory-3","name":"Octave Bloom"},{"id":"factory-4","name":"Tritone Web"},)"
    R"({"id":"factory-5","name":"Unison Drift"},{"id":"factory-6","name":"Deep Siren"},)"
    R"({"id":"factory-7","name":"Cathedral Fourth"})";

class BankControlTest : public ::testing::Test {
 protected:
  bool handle(const std::string& text) { return offer(bank, text); }
  // Hands a page message to a bank control as the controller does; true when
  // the control acted on it (a reply, a request, an edit or a pad set).
  bool offer(BankControl& control, const std::string& text) {
    // The type is read first because it decides which request struct the text is parsed into. A
    // type that matches none of the four branches, such as lirex.setParam, reaches no handler and
    // gives false.
    std::string type;
    EXPECT_TRUE(parseBridgeMessageType(text.data(), text.size(), type)) << text;
    // The handlers' results are not looked at; growth of the host's lists between here and the
    // return is the sign that something happened.
    const size_t before = host.calls();
    if (type == "lirex.getBankState") control.handleBankStateQuery();
    if (type == "lirex.loadBank") control.handleLoadBank(parsed<BankLoadRequest>(text));
    if (type == "lirex.loadBankPreset") control.handleLoadBankPreset(parsed<BankPresetRequest>(text));
    if (type == "lirex.setPadOverrides") control.handleSetPadOverrides(parsed<PadOverridesRequest>(text));
    return host.calls() != before;
  }
  template <class Request>
  static Request parsed(const std::string& text) {
    Request request;
    // A failed parse marks the test as failed but does not stop it; the handler then gets the
    // request as the parser left it.
    EXPECT_TRUE(parseBridgeMessage(text.data(), text.size(), request)) << text;
    return request;
  }
  // Gives an empty text when nothing was sent, so a comparison fails with a message where back()
  // on an empty vector would be undefined.
  std::string last() const { return host.sent.empty() ? "" : host.sent.back(); }

  RecordingBankHost host;
  // Must stay below host: members are built in order and destroyed in reverse, so the host
  // outlives the control that points to it.
  BankControl bank{&host};
};

TEST_F(BankControlTest, QueryListsTheFactoryPresets) {
  EXPECT_TRUE(handle(R"({"type":"lirex.getBankState"})"));
  EXPECT_EQ(last(), R"({"type":"lirex.bankState","reason":"query","stateVersion":1,"pads":{},"banks":[],)"
                    R"("presets":{"bankScoped":false,"items":[)" + kFactoryItems + "]}}");
}

// A compiled bank is reported missing under its id, and a folder load without a path under its
// source name. Neither gets as far as the host.
TEST_F(BankControlTest, LoadRequests) {
  EXPECT_TRUE(handle(R"({"type":"lirex.loadBank","source":"embedded","id":"bank-a"})"));
  EXPECT_NE(last().find(R"(,"error":{"code":"bank-missing","requestedId":"bank-a"}})"), std::string::npos) << last();
  EXPECT_TRUE(handle(R"({"type":"lirex.loadBank","source":"user-folder","bankPath":""})"));
  EXPECT_NE(last().find(R"("error":{"code":"bank-missing","requestedId":"user-folder"})"), std::string::npos);
  EXPECT_TRUE(host.requests.empty());

  EXPECT_TRUE(handle(R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/a","sha256":"ab",)"
                     R"("instrument":"kit"})"));
  ASSERT_EQ(host.requests.size(), 1u);
  EXPECT_EQ(host.requests[0], "user-folder|/packs/a|ab|kit");

  // These name no bank, preset or pads, so they are dropped without even an error for the page.
  for (const char* unhandled : {R"({"type":"lirex.loadBank"})", R"({"type":"lirex.loadBankPreset"})",
                                R"({"type":"lirex.setPadOverrides"})", R"({"type":"lirex.setParam"})"})
    EXPECT_FALSE(handle(unhandled)) << unhandled;
}

TEST_F(BankControlTest, ReplyOkAloneMakesTheBankActive) {
  handle(R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/a"})");
  // The reply carries only a verdict. Source and locator in the state below come from the load
  // request before it, and without presets in the reply the factory list stays.
  bank.adoptRuntimeBankReply("ok");
  EXPECT_TRUE(bank.runtimeActive());
  EXPECT_EQ(last(), R"({"type":"lirex.bankState","reason":"loadBank","stateVersion":1,"pads":{},"banks":[],)"
                    R"("runtime":{"source":"user-folder","locator":"/packs/a","positionings":[]},)"
                    R"("presets":{"bankScoped":false,"items":[)" + kFactoryItems + "]}}");
}

TEST_F(BankControlTest, RefusedReplyClearsTheRuntimeFacts) {
  handle(R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/a","instrument":"kit"})");
  bank.adoptRuntimeBankReply("ok");
  // The text before the line feed becomes the error code. No new load was made, so "kit" still
  // comes from the first request, while the runtime facts set by the "ok" are gone.
  bank.adoptRuntimeBankReply("bank-too-large\nthe engine refused the staged bank (arena capacity)");
  EXPECT_FALSE(bank.runtimeActive());
  EXPECT_EQ(last().find("\"runtime\""), std::string::npos);
  EXPECT_NE(last().find(R"("error":{"code":"bank-too-large","requestedId":"kit"}})"), std::string::npos) << last();

  // Without a requested instrument the locator names the request; after
  // the clearing above it is empty.
  BankControl fresh(&host);
  // Goes through offer because handle is tied to the fixture's control. Both controls share the
  // host, so last() sees this one's messages too.
  offer(fresh, R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/packs/b"})");
  fresh.adoptRuntimeBankReply("missing\n/packs/b");
  EXPECT_NE(last().find(R"("error":{"code":"missing","requestedId":"/packs/b"}})"), std::string::npos) << last();
}

TEST_F(BankControlTest, ReplyWithInstrumentPositioningsAndPresets) {
  handle(R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/p"})");
  // After the verdict line and an empty one comes the instrument as id, name and list with tabs
  // between. Later lines starting with byte 1 are presets, the others are positionings, and blank
  // ones are skipped. Preset values are split at byte 0x1F. The literal is broken after "\x01"
  // because the escape would otherwise take in the b of "bright" as a further hex digit.
  bank.adoptRuntimeBankReply(
      "ok\n\nkit\tKit One\tkit,kit2\n"
      "\x01" "bright\tBright\t\tosc1.level=0.25\x1Ftuning.key=abc\x1Fnoequals\x1Fmaster.level=0.1\n"
      "\x01" "empty\tNo values\t\ttuning.key=abc\n"
      "\n"
      "room\tRoom\n"
      "close\tClose\tall\textra");
  // "bright" keeps two of its four entries: "abc" is no number and "noequals" has no value.
  // "empty" is left with none and is dropped.
  ASSERT_EQ(bank.bankPresets().size(), 1u) << "a preset line without a valid pair is not stored";
  // The third field runs to the end of its line, so the second tab of "close" stays in its list
  // and is written as \t. 0.1 is written with 17 digits, enough to read back the same double.
  EXPECT_EQ(last(),
            R"({"type":"lirex.bankState","reason":"loadBank","stateVersion":1,"pads":{},"banks":[],)"
            R"("runtime":{"source":"user-folder","locator":"/p","instrument":{"id":"kit","name":"Kit One",)"
            R"("list":"kit,kit2"},"positionings":[{"id":"room","name":"Room","list":""},)"
            "{\"id\":\"close\",\"name\":\"Close\",\"list\":\"all\\textra\"}]},"
            R"("presets":{"bankScoped":true,"items":[{"id":"bright","name":"Bright","instrument":"",)"
            R"("params":{"osc1.level":0.25,"master.level":0.10000000000000001}}]}})");

  // Applying it edits the catalogue's parameters and names the preset.
  EXPECT_TRUE(handle(R"({"type":"lirex.loadBankPreset","id":"bright"})"));
  // The edits follow the order of the preset's values: osc1.level is index 3 and master.level
  // index 17.
  ASSERT_EQ(host.edits.size(), 2u);
  EXPECT_EQ(host.edits[0], std::make_pair(3u, 0.25));
  EXPECT_EQ(host.edits[1], std::make_pair(17u, 0.1));
  ASSERT_EQ(host.selected.size(), 1u);
  EXPECT_EQ(host.selected[0], "bright|Bright");
  // Applying a preset also sends a bank state, under the same reason as a load.
  EXPECT_NE(last().find("\"reason\":\"loadBank\""), std::string::npos);

  EXPECT_TRUE(handle(R"({"type":"lirex.loadBankPreset","id":"nosuch"})"));
  EXPECT_NE(last().find(R"("error":{"code":"bank-missing","requestedId":"nosuch"})"), std::string::npos);
}

TEST_F(BankControlTest, PresetForAnotherInstrumentReloadsTheBank) {
  handle(R"({"type":"lirex.loadBank","source":"user-folder","bankPath":"/p","sha256":"d","instrument":"kit"})");
  bank.adoptRuntimeBankReply("ok\n\nkit\tKit\tkit,pads\n\x01" "soft\tSoft\tpads\tosc1.level=0.5");
  // Taken after the reply, whose own state message must not be counted.
  const size_t sentBefore = host.sent.size();
  handle(R"({"type":"lirex.loadBankPreset","id":"soft"})");
  ASSERT_EQ(host.requests.size(), 2u);
  // Path and digest come from the last load request; only the instrument changes, from "kit" to
  // the "pads" the preset names.
  EXPECT_EQ(host.requests[1], "user-folder|/p|d|pads");
  // The value is edited at once, without waiting for the reloaded bank.
  EXPECT_EQ(host.edits.size(), 1u);
  EXPECT_EQ(host.sent.size(), sentBefore) << "the state follows the reply";
}

TEST_F(BankControlTest, PadOverridesAreKeptOnlyWhenSent) {
  EXPECT_TRUE(handle(R"({"type":"lirex.setPadOverrides","pads":{"kick":{"gain":0.5}}})"));
  ASSERT_EQ(bank.padOverrides().size(), 1u);
  EXPECT_NE(last().find(R"("reason":"setPadOverrides","stateVersion":1,"pads":{"kick":{"gain":0.5}},)"),
            std::string::npos)
      << last();

  // The host now refuses. handle is still true because the attempt was recorded, but the earlier
  // "kick" set stays and the page gets no state.
  host.acceptPads = false;
  const size_t sentBefore = host.sent.size();
  EXPECT_TRUE(handle(R"({"type":"lirex.setPadOverrides","pads":{}})"));
  EXPECT_EQ(bank.padOverrides().size(), 1u);
  EXPECT_EQ(host.sent.size(), sentBefore);
}

TEST_F(BankControlTest, RestoredReferenceStandsForTheLastRequest) {
  // No load message was offered here, so the source, folder and digest seen below can only come
  // from this reference.
  bank.adoptRestoredRef("user-folder", "/packs/r", "d", "kit", "soft");
  bank.adoptRuntimeBankReply("ok\n\nkit\tKit\tkits\n\x01" "soft\tSoft\tpads\tosc1.level=0.5");
  EXPECT_NE(last().find(R"("runtime":{"source":"user-folder","locator":"/packs/r","instrument":{"id":"kit",)"),
            std::string::npos)
      << last();
  // A preset of another instrument reloads the restored bank.
  EXPECT_TRUE(handle(R"({"type":"lirex.loadBankPreset","id":"soft"})"));
  // Exactly one request: restoring the reference asked the host for nothing, and only the preset
  // for "pads" did.
  EXPECT_EQ(host.requests, std::vector<std::string>{"user-folder|/packs/r|d|pads"});
}

TEST_F(BankControlTest, FolderPickAnswers) {
  // The answer arrives inside pickFolder, while handlePickFolder is still running, so last() can
  // be read straight after the call.
  host.answerPicks = &bank;
  const struct {
    const char* path;
    const char* error;
    std::string answer;
  } cases[] = {
      {"/packs/\"a\"", "", R"({"type":"lirex.folderPicked","ok":true,"path":"/packs/\"a\""})"},
      {"", "no picker", R"({"type":"lirex.folderPicked","ok":false,"error":"no picker"})"},
      {"", "", R"({"type":"lirex.folderPicked","ok":false,"cancelled":true})"},
  };
  for (const auto& c : cases) {
    host.pickedPath = c.path;
    host.pickError = c.error;
    bank.handlePickFolder();
    EXPECT_EQ(last(), c.answer);
  }
}

// The musician may take their time: the request only asks, and the page
// hears nothing until the answer comes.
TEST_F(BankControlTest, AFolderRequestWaitsForItsAnswer) {
  // answerPicks is still null, so the host only counts the request.
  bank.handlePickFolder();
  EXPECT_EQ(host.folderRequests, 1);
  EXPECT_TRUE(host.sent.empty());
  bank.answerFolderPick(true, "/packs/later", "");
  EXPECT_EQ(last(), R"({"type":"lirex.folderPicked","ok":true,"path":"/packs/later"})");
}

}  // namespace
}  // namespace lirex
