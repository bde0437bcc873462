// The component state as a host saves and restores it with its projects:
// the exact document, partial and rejected documents, round trips, and a
// restored project sounding as it did when it was saved.
#include "tests/integration/bundle_environment.h"
#include "tests/integration/processor_test_support.h"
#include "tools/harness/hosted_plugin.h"
#include "tools/harness/state_streams.h"

#include <gtest/gtest.h>

#include <string>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::HostedPlugin;
using pendula::testing::renderPhrase;

namespace {

// The tests compare states byte for byte, so the member order and the spelling of the numbers
// (0.8, not 0.80) are part of the expectation. A new parameter or a changed default has to be
// entered here in the writer's order.
const std::string kDefaultParams =
    R"({"osc1.wave":0,"osc1.octave":0,"osc1.detune":0,"osc1.level":0.8,"osc2.on":1,"osc2.wave":0,)"
    R"("osc2.interval":7,"osc2.detune":0,"osc2.level":0.6,"lfo1.wave":0,"lfo1.rate":2.5,"lfo1.depth":0.12,)"
    R"("lfo1.target":0,"amp.attack":0.01,"amp.release":0.4,"tuning.key":0,"tuning.system":0,"master.level":0.8,)"
    R"("scope.phase":0.69,"scope.trail":450,"scope.glow":1})";

// Every parameter away from its default, as the state writer writes them.
const std::string kCustomParams =
    R"({"osc1.wave":2,"osc1.octave":-1,"osc1.detune":12.5,"osc1.level":0.3,"osc2.on":0,"osc2.wave":3,)"
    R"("osc2.interval":-5,"osc2.detune":-7,"osc2.level":0.45,"lfo1.wave":1,"lfo1.rate":6,"lfo1.depth":0.5,)"
    R"("lfo1.target":1,"amp.attack":0.002,"amp.release":0.3,"tuning.key":9,"tuning.system":1,"master.level":0.7,)"
    R"("scope.phase":0.25,"scope.trail":600,"scope.glow":0})";
const std::string kCcMap = R"({"version":1,"bindings":[{"cc":74,"path":"lfo1.rate","curve":"exp"}]})";
const std::string kPads = R"({"kick":{"gain":0.5},"snare":{"transpose":-2}})";
// Serves as input and as expected output, so its members stand in the order the writer gives them:
// params, variation, ccMap, sampler. Static initialization runs top to bottom within a file, so
// this has to stay below the strings it joins.
const std::string kCustomState = R"({"params":)" + kCustomParams + R"(,"variation":3,"ccMap":)" + kCcMap +
                                 R"(,"sampler":{"v":1,"pads":)" + kPads + "}}";

// 24 blocks of 256 frames make 6144 frames, 128 ms at 48000 Hz. renderPhrase puts the note-off at
// frame 3200, so the compared sound covers the held note and part of its release.
constexpr int32 kBlock = 256;
constexpr int kBlocks = 24;

class ProcessorStateTest : public ::testing::Test {
 protected:
  void SetUp() override { plugin = loadPlugin(); }

  static std::unique_ptr<HostedPlugin> loadPlugin() {
    std::string error;
    auto loaded = HostedPlugin::load(pendula::testing::bundlePath(), error);
    EXPECT_TRUE(loaded) << error;
    return loaded;
  }
  // A failed getState turns into a text that no document equals, so a comparison with an expected
  // document fails and prints it instead of throwing on an empty optional.
  std::string state() const { return pendula::harness::componentStateOf(*plugin->component()).value_or("<getState failed>"); }
  tresult restore(const std::string& bytes) const { return pendula::harness::restoreComponentState(*plugin->component(), bytes); }

  std::unique_ptr<HostedPlugin> plugin;
};

TEST_F(ProcessorStateTest, FreshInstanceWritesTheDefaultDocument) {
  // An untouched instance has variation 16, and ccMap and sampler are left out rather than written
  // empty.
  EXPECT_EQ(state(), R"({"params":)" + kDefaultParams + R"(,"variation":16})");
  EXPECT_EQ(plugin->component()->getState(nullptr), kResultFalse);
  EXPECT_EQ(plugin->component()->setState(nullptr), kResultFalse);
}

TEST_F(ProcessorStateTest, RoundTripKeepsTargetsVariationCcMapAndPads) {
  ASSERT_EQ(restore(kCustomState), kResultOk);
  EXPECT_EQ(state(), kCustomState);

  // What one instance wrote, another reads back to the same bytes.
  auto other = loadPlugin();
  ASSERT_EQ(pendula::harness::restoreComponentState(*other->component(), state()), kResultOk);
  EXPECT_EQ(pendula::harness::componentStateOf(*other->component()), kCustomState);
}

TEST_F(ProcessorStateTest, PartialDocumentKeepsTheRestAndClearsPads) {
  ASSERT_EQ(restore(kCustomState), kResultOk);
  // The other parameters, the variation and the ccMap survive from the first restore, while the
  // absent sampler member empties the pads, so the state written next has no sampler member at
  // all.
  ASSERT_EQ(restore(R"({"params":{"osc1.level":0.9}})"), kResultOk);
  std::string expected = R"({"params":)" + kCustomParams + R"(,"variation":3,"ccMap":)" + kCcMap + "}";
  // 16 is the length of the text searched for: 12 characters for the quoted name, one for the
  // colon, three for 0.3. A new level in kCustomParams needs a new search text here, since replace
  // throws when find returns npos.
  expected.replace(expected.find("\"osc1.level\":0.3"), 16, "\"osc1.level\":0.9");
  EXPECT_EQ(state(), expected);
}

TEST_F(ProcessorStateTest, VariationIsStoredWithinItsRange) {
  // The rows run in order on one instance, and the second depends on the first: 25 is limited to
  // 19, then -3 leaves that 19 in place. A fraction loses its decimals, 2.9 becoming 2, and 0
  // counts as a real value, not as an absent one.
  const struct {
    const char* document;
    const char* written;
  } cases[] = {
      {R"({"variation":25})", R"("variation":19})"},
      {R"({"variation":-3})", R"("variation":19})"},  // negative: absent, the last one stays
      {R"({"variation":2.9})", R"("variation":2})"},
      {R"({"variation":0})", R"("variation":0})"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(restore(c.document), kResultOk) << c.document;
    const std::string written = state();
    // No row brings a ccMap or pads, so variation is the last member and comparing the tail,
    // closing brace included, is enough.
    EXPECT_EQ(written.substr(written.size() - std::string(c.written).size()), c.written) << c.document;
  }
}

TEST_F(ProcessorStateTest, DocumentsThatDoNotParseChangeNothing) {
  ASSERT_EQ(restore(kCustomState), kResultOk);
  const std::string before = state();
  // Several rows give a well-formed osc1.level of 0.1 ahead of the error, against the 0.3 in
  // force, so a reader that applied members as it went would be caught. A null params is valid
  // JSON and is refused all the same, as are arrays nested 33 deep.
  const std::string rejected[] = {
      "",
      "not a state document",
      R"({"params":null})",
      R"({"params":{"osc1.level":0.1}} trailing)",
      R"({"params":{"osc1.level":tru}})",
      R"({"params":{"osc1.level":0.1},})",
      kCustomState.substr(0, kCustomState.size() - 1),  // a project file cut short
      std::string(R"({"params":{"osc1.level":0.1},"x":)") + std::string(33, '[') + std::string(33, ']') + "}",
  };
  for (const std::string& bytes : rejected) {
    EXPECT_EQ(restore(bytes), kResultFalse) << bytes;
    EXPECT_EQ(state(), before) << bytes;
  }
}

TEST_F(ProcessorStateTest, DocumentsLongerThanOnePieceAreReadWhole) {
  // Filler inside an unknown member pushes the parameters past several 4096-byte reads.
  for (size_t filler : {4096u - 40u, 4096u * 3u, 100000u}) {
    // With 12288 bytes of filler the params member starts at offset 12296, beyond three whole
    // reads. 0.125 is an exact binary fraction, so it comes back with the same digits.
    const std::string document = R"({"x":")" + std::string(filler, 'a') + R"(","params":{"osc1.level":0.125}})";
    ASSERT_EQ(restore(document), kResultOk) << filler;
    EXPECT_NE(state().find("\"osc1.level\":0.125"), std::string::npos) << filler;
  }
}

// A state stream may hold at most 16 MiB: a document padded with spaces to
// the limit is read, one byte more is refused by the processor and by both
// of the controller's readers, and the state in force stays.
TEST_F(ProcessorStateTest, StreamsBeyond16MiBAreRefusedAndTheStateStays) {
  constexpr size_t kLimit = size_t{16} << 20;
  const std::string document = R"({"params":{"osc1.level":0.125},"ccMap":)" + kCcMap + "}";
  // Trailing spaces are JSON whitespace, so this string and the next hold the same document and
  // differ in length alone: 16777216 bytes against 16777217.
  const std::string atLimit = document + std::string(kLimit - document.size(), ' ');
  const std::string pastLimit = atLimit + " ";
  IEditController& controller = *plugin->controller();
  auto controllerState = [&] {
    auto stream = owned(new MemoryStream());
    return controller.getState(stream) == kResultOk ? pendula::harness::contents(*stream) : "(refused)";
  };

  ASSERT_EQ(restore(kCustomState), kResultOk);
  ASSERT_EQ(controller.setComponentState(pendula::harness::streamOf(kCustomState)), kResultOk);
  const std::string before = state();
  const std::string controllerBefore = controllerState();
  // The refusals have to come before the accepted document. Now the level in force is 0.3; once
  // atLimit had set it to 0.125, an applied pastLimit would look the same as a refused one.
  EXPECT_EQ(restore(pastLimit), kResultFalse);
  EXPECT_EQ(controller.setComponentState(pendula::harness::streamOf(pastLimit)), kResultFalse);
  EXPECT_EQ(controller.setState(pendula::harness::streamOf(pastLimit)), kResultFalse);
  EXPECT_EQ(state(), before);
  EXPECT_EQ(controllerState(), controllerBefore);

  EXPECT_EQ(restore(atLimit), kResultOk);
  EXPECT_NE(state().find("\"osc1.level\":0.125"), std::string::npos);
  EXPECT_EQ(controller.setComponentState(pendula::harness::streamOf(atLimit)), kResultOk);
  EXPECT_EQ(controller.setState(pendula::harness::streamOf(atLimit)), kResultOk);
}

// getState, setState, getState gives the same bytes for every accepted
// document, in the processor and in the controller alike; where the
// document holds something the state keeps, the first getState shows it.
TEST_F(ProcessorStateTest, EveryAcceptedDocumentRoundTripsToAFixedPoint) {
  const std::string bank =
      R"({"bank":{"id":"kit","version":"1","sha256":"ab","source":"user-folder","locator":"/x"}})";
  // 257 pads named p0 to p256, with a comma before each but the first. The row using it asks that
  // the document is accepted and its written form is stable, not how many pads are kept.
  const std::string manyPads = [] {
    std::string pads = R"({"sampler":{"v":1,"pads":{)";
    for (int i = 0; i < 257; ++i) pads += (i ? ",\"p" : "\"p") + std::to_string(i) + R"(":{"gain":1})";
    return pads + "}}}";
  }();
  const struct {
    std::string document;
    std::string shows;  // a fragment the state written after it holds
  } rows[] = {
      {"{}", ""},
      {kCustomState, kPads},
      {R"({"sampler":{"v":1,"pads":{"":{"gain":1}}}})", ""},
      {R"({"sampler":{"v":1,"pads":{"":{"gain":1},"kick":{"gain":0.5}}}})", R"("pads":{"kick":{"gain":0.5}})"},
      {R"({"sampler":{"v":1,"pads":{}}})", ""},
      {R"({"sampler":{"v":2,"pads":{"kick":{"gain":0.5}}}})", ""},
      {manyPads, ""},
      {R"({"params":{"osc1.level":1e308,"osc1.detune":-0.0,"lfo1.rate":5e-324}})", R"("osc1.level":1e+308)"},
      {R"({"params":{"osc1.wave":2.5,"tuning.key":-3}})", R"("osc1.wave":2.5)"},
      {R"({"variation":99})", R"("variation":19)"},
      {R"({"variation":-5,"params":{}})", ""},
      {R"({"ccMap":{"version":1,"bindings":[{"cc":74,"path":"lfo1.rate","curve":"exp","min":0.2}]}})",
       R"("cc":74)"},
      {bank, ""},
      {R"({"authoredState":{"v":1,"bytes":"AAEC"}})", ""},
  };
  IEditController& controller = *plugin->controller();
  const auto controllerState = [&] {
    auto stream = owned(new MemoryStream());
    return controller.getState(stream) == kResultOk ? pendula::harness::contents(*stream) : "(refused)";
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.document.substr(0, 120));
    ASSERT_EQ(restore(row.document), kResultOk);
    const std::string first = state();
    // An empty fragment is found at position 0 of any string, so those rows test the round trip
    // alone. One instance serves all rows, so each starts from what the earlier ones left behind.
    EXPECT_NE(first.find(row.shows), std::string::npos) << first;
    ASSERT_EQ(restore(first), kResultOk);
    EXPECT_EQ(state(), first);

    for (const bool fromComponent : {true, false}) {
      const auto stream = pendula::harness::streamOf(row.document);
      ASSERT_EQ(fromComponent ? controller.setComponentState(stream) : controller.setState(stream), kResultOk);
      const std::string own = controllerState();
      ASSERT_EQ(controller.setState(pendula::harness::streamOf(own)), kResultOk);
      EXPECT_EQ(controllerState(), own) << fromComponent;
      // The controller's state is searched for the fragment only when that names pads, which here
      // is the row where the pad with an empty name is dropped and kick remains.
      const bool showsPads = row.shows.find("pads") != std::string::npos;
      EXPECT_TRUE(!showsPads || own.find(row.shows) != std::string::npos) << own;
    }
  }
}

TEST_F(ProcessorStateTest, RestoredProjectSoundsAsItWasSaved) {
  ASSERT_TRUE(plugin->start(48000, kBlock));
  const std::vector<float> defaultSound = renderPhrase(*plugin->processor(), kBlock, kBlocks);

  auto saved = loadPlugin();
  ASSERT_TRUE(saved->start(48000, kBlock));
  ASSERT_EQ(pendula::harness::restoreComponentState(*saved->component(), kCustomState), kResultOk);
  const std::vector<float> savedSound = renderPhrase(*saved->processor(), kBlock, kBlocks);
  // Read after the phrase has played, so the project holds the state as it stands once notes have
  // run through the processor.
  const std::optional<std::string> project = pendula::harness::componentStateOf(*saved->component());
  ASSERT_TRUE(project);

  // The host reopens the project: a fresh instance, state restored before and
  // after activation, as hosts variously do.
  for (bool beforeActivation : {true, false}) {
    auto reopened = loadPlugin();
    if (beforeActivation) {
      ASSERT_EQ(pendula::harness::restoreComponentState(*reopened->component(), *project), kResultOk);
    }
    ASSERT_TRUE(reopened->start(48000, kBlock));
    if (!beforeActivation) {
      ASSERT_EQ(pendula::harness::restoreComponentState(*reopened->component(), *project), kResultOk);
    }
    // The samples must match exactly, without a tolerance. Comparing inside EXPECT_TRUE keeps a
    // failure from printing the vectors, which hold 12288 floats each.
    EXPECT_TRUE(renderPhrase(*reopened->processor(), kBlock, kBlocks) == savedSound) << beforeActivation;
  }
  // Without this check the loop would also pass if restoring a state had no effect on the sound.
  EXPECT_FALSE(savedSound == defaultSound);
}

}  // namespace
