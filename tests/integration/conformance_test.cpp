// What a strict host checks before it trusts a plug-in, in the manner of a
// validator's suite, through the host harness: bus and parameter scans, MIDI
// mapping and program info, lifecycle calls in every order (valid or not),
// suspend and resume, and the same stream rendered in blocks of every size,
// with parameter flushes of zero frames, automation at several rates and
// the silence flags in and out.
#include "params/param_ids.h"
#include "tests/integration/bundle_environment.h"
#include "tools/harness/hosted_plugin.h"
#include "tools/harness/state_streams.h"

#include "pluginterfaces/vst/ivstmidicontrollers.h"
#include "pluginterfaces/vst/ivstunits.h"
#include "pluginterfaces/vst/vstspeaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

using namespace Steinberg;
using namespace Steinberg::Vst;
using pendula::harness::HostedPlugin;
using pendula::hosting::EventList;
using pendula::hosting::ParameterChanges;
using pendula::hosting::ProcessBuffers;

namespace {

constexpr ParamID kProgramChange = lirex::kParamFactoryProgram;
// Large enough for odd block sizes; small enough that a block of automation
// at every frame for two parameters stays within the engine's queue.
constexpr int32 kMaxBlock = 512;

// A function that returns a value cannot use ASSERT, so a failed load is only recorded here.
// Callers must check the pointer themselves before they use it.
std::unique_ptr<HostedPlugin> loadPlugin() {
  std::string error;
  auto plugin = HostedPlugin::load(pendula::testing::bundlePath(), error);
  EXPECT_TRUE(plugin) << error;
  return plugin;
}

// Null when the object does not offer the interface, because found is then left as it started.
// Otherwise the caller owns a reference and has to release it.
template <typename Interface>
Interface* queryOf(FUnknown* object) {
  Interface* found = nullptr;
  object->queryInterface(Interface::iid, reinterpret_cast<void**>(&found));
  return found;
}

// A note played for one block from the start of a fresh stream: its peak,
// to tell sound from silence.
float peakOfANote(HostedPlugin& plugin) {
  ProcessBuffers buffers(2, 512);
  EventList events;
  events.addNoteOn(0, 69, 0.8f);
  // A refused process call gives -1, which fails every "louder than" check, so callers need no
  // separate test for it.
  if (plugin.process(buffers, 512, nullptr, &events) != kResultOk) return -1.0f;
  float peak = 0;
  for (int32 c = 0; c < 2; ++c)
    for (int32 i = 0; i < 512; ++i) peak = std::max(peak, std::fabs(buffers.output(c)[i]));
  return peak;
}

// Walks every bus, unit and parameter through the same index-based calls a host uses for its scan,
// and checks that the answers agree with each other.
TEST(Conformance, BusesAndParameterScanAreConsistent) {
  auto plugin = loadPlugin();
  ASSERT_TRUE(plugin);
  IComponent* component = plugin->component();
  for (const MediaType type : {kAudio, kEvent})
    for (const BusDirection dir : {kInput, kOutput}) {
      const int32 count = component->getBusCount(type, dir);
      for (int32 i = 0; i < count; ++i) {
        BusInfo info{};
        ASSERT_EQ(component->getBusInfo(type, dir, i, info), kResultTrue) << type << dir << i;
        EXPECT_EQ(info.mediaType, type);
        EXPECT_EQ(info.direction, dir);
        EXPECT_GE(info.channelCount, 1);
        // Only audio buses have a speaker arrangement. Its channel count comes from the processor
        // interface and must equal the one the component reports in the bus info.
        if (type == kAudio) {
          SpeakerArrangement arrangement = 0;
          ASSERT_EQ(plugin->processor()->getBusArrangement(dir, i, arrangement), kResultTrue);
          EXPECT_EQ(SpeakerArr::getChannelCount(arrangement), info.channelCount);
        }
        // Off first, then on, so that every bus is left active when the scan moves on.
        EXPECT_EQ(component->activateBus(type, dir, i, false), kResultTrue);
        EXPECT_EQ(component->activateBus(type, dir, i, true), kResultTrue);
      }
    }

  IEditController* controller = plugin->controller();
  IUnitInfo* units = queryOf<IUnitInfo>(controller);
  ASSERT_NE(units, nullptr);
  // The unit IDs are gathered before the parameter scan, which looks up each parameter's unit in
  // this set.
  std::set<UnitID> unitIds;
  for (int32 u = 0; u < units->getUnitCount(); ++u) {
    UnitInfo unit{};
    ASSERT_EQ(units->getUnitInfo(u, unit), kResultTrue);
    unitIds.insert(unit.id);
  }
  // The union of the flags the scan accepts. Any bit outside it fails the check below, so a
  // parameter that takes on another SDK flag needs that flag added here.
  constexpr int32 kKnownFlags = ParameterInfo::kCanAutomate | ParameterInfo::kIsReadOnly |
                                ParameterInfo::kIsWrapAround | ParameterInfo::kIsList | ParameterInfo::kIsHidden |
                                ParameterInfo::kIsProgramChange | ParameterInfo::kIsBypass;
  std::set<ParamID> ids;
  int programChanges = 0;
  for (int32 i = 0; i < controller->getParameterCount(); ++i) {
    ParameterInfo info{};
    ASSERT_EQ(controller->getParameterInfo(i, info), kResultTrue) << i;
    SCOPED_TRACE(info.id);
    EXPECT_TRUE(ids.insert(info.id).second) << "IDs are unique";
    EXPECT_NE(info.title[0], 0);
    EXPECT_EQ(info.flags & ~kKnownFlags, 0);
    EXPECT_GE(info.stepCount, 0);
    EXPECT_TRUE(info.defaultNormalizedValue >= 0 && info.defaultNormalizedValue <= 1);
    EXPECT_TRUE(unitIds.count(info.unitId)) << "every parameter belongs to a unit";
    const ParamValue current = controller->getParamNormalized(info.id);
    EXPECT_TRUE(current >= 0 && current <= 1);
    // A program change parameter has to be a list and must not be automatable. The count is
    // compared with 1 after the loop, so both a missing one and a second one fail.
    if (info.flags & ParameterInfo::kIsProgramChange) {
      ++programChanges;
      EXPECT_FALSE(info.flags & ParameterInfo::kCanAutomate);
      EXPECT_TRUE(info.flags & ParameterInfo::kIsList);
    }
    // The display text of a value reads back to a value with the same text.
    for (const ParamValue value : {0.0, 0.3, 0.5, 1.0}) {
      String128 text{};
      ASSERT_EQ(controller->getParamStringByValue(info.id, value, text), kResultTrue);
      ParamValue parsed = -1;
      ASSERT_EQ(controller->getParamValueByString(info.id, text, parsed), kResultTrue) << value;
      String128 again{};
      ASSERT_EQ(controller->getParamStringByValue(info.id, parsed, again), kResultTrue);
      // The texts are compared, not the values, since a display text may round. On a stepped
      // parameter 0.3 shows the text of some step and may read back as that step's own value,
      // which need not be 0.3.
      EXPECT_EQ(std::u16string(text), std::u16string(again)) << value;
    }
  }
  EXPECT_EQ(programChanges, 1);
  units->release();
}

// Two checks on one controller: the MIDI assignments before and after a CC map is restored through
// the controller's state, then the program names against the display texts of the program change
// parameter.
TEST(Conformance, MidiMappingFollowsTheCcMapAndProgramsMatchTheirParameter) {
  auto plugin = loadPlugin();
  ASSERT_TRUE(plugin);
  IEditController* controller = plugin->controller();
  IMidiMapping* mapping = queryOf<IMidiMapping>(controller);
  ASSERT_NE(mapping, nullptr);
  // Asks for every channel and controller number in ascending order and packs both into one key,
  // channel * 1000 + cc. Controller 7 on channel index 2 becomes 2007. Controller numbers stay
  // below 1000, so keys do not collide.
  const auto assignments = [&] {
    std::vector<std::pair<int, ParamID>> found;
    for (int16 channel = 0; channel < 16; ++channel)
      for (CtrlNumber cc = 0; cc < kCountCtrlNumber; ++cc) {
        ParamID id = 0;
        if (mapping->getMidiControllerAssignment(0, channel, cc, id) == kResultTrue)
          found.emplace_back(channel * 1000 + cc, id);
      }
    return found;
  };
  EXPECT_TRUE(assignments().empty()) << "no CC map, no assignments";

  // The first binding names no channel and so applies to all 16. The second is limited to channel
  // 3, counted from 1 as the document does, while the mapping interface counts from 0.
  ASSERT_EQ(controller->setState(pendula::harness::streamOf(
                R"({"ccMap":{"version":1,"bindings":[{"cc":74,"path":"lfo1.rate"},)"
                R"({"cc":7,"channel":3,"path":"master.level"}]}})")),
            kResultOk);
  // Seventeen rows: controller 74 on each channel, plus controller 7 on index 2. The vectors are
  // compared in order, so the row for 7 has to come before the one for 74, as the scan finds them.
  const std::vector<std::pair<int, ParamID>> expected = [] {
    std::vector<std::pair<int, ParamID>> rows;
    for (int channel = 0; channel < 16; ++channel) {
      if (channel == 2) rows.emplace_back(channel * 1000 + 7, lirex::kParamMasterLevel);
      rows.emplace_back(channel * 1000 + 74, lirex::kParamLfoRate);
    }
    return rows;
  }();
  EXPECT_EQ(assignments(), expected);
  for (const auto& row : expected) {
    ParameterInfo info{};
    // The parameter's ID is passed where an index is expected, so this relies on the two being
    // equal for the mapped parameters.
    ASSERT_EQ(controller->getParameterInfo(static_cast<int32>(row.second), info), kResultTrue);
    EXPECT_TRUE(info.flags & ParameterInfo::kCanAutomate) << "a mapped parameter takes automation";
  }
  mapping->release();

  IUnitInfo* units = queryOf<IUnitInfo>(controller);
  ProgramListInfo list{};
  ASSERT_EQ(units->getProgramListInfo(0, list), kResultTrue);
  UnitInfo root{};
  ASSERT_EQ(units->getUnitInfo(0, root), kResultTrue);
  EXPECT_EQ(root.programListId, list.id);
  ParameterInfo programChange{};
  // The program change parameter has to be the last one in the controller's list. A parameter
  // placed behind it breaks this lookup.
  ASSERT_EQ(controller->getParameterInfo(controller->getParameterCount() - 1, programChange), kResultTrue);
  ASSERT_EQ(programChange.id, kProgramChange);
  // Steps are the gaps between programs, so five programs would mean a step count of 4. Program p
  // then sits at the normalized value p / 4, which is how the loop below addresses each one.
  EXPECT_EQ(programChange.stepCount + 1, list.programCount);
  for (int32 p = 0; p < list.programCount; ++p) {
    String128 name{};
    String128 shown{};
    ASSERT_EQ(units->getProgramName(list.id, p, name), kResultTrue);
    ASSERT_EQ(controller->getParamStringByValue(kProgramChange, static_cast<double>(p) / programChange.stepCount,
                                                shown),
              kResultTrue);
    EXPECT_EQ(std::u16string(name), std::u16string(shown)) << p;
  }
  units->release();
}

// Lifecycle calls in orders hosts use and some they should not. Each row
// runs on a fresh instance; a result of kAnyResult is not checked. After
// every row the instance still starts normally and sounds.
TEST(Conformance, LifecycleCallsInEveryOrder) {
  constexpr tresult kAnyResult = -12345;
  struct Step {
    const char* call;
    tresult expected;
  };
  // The expected results spell out the contract. Processing is refused before the first setup or
  // activation but accepted after a deactivation. Activation works without a setup, yet fails
  // after a refused one until a valid setup follows. Initializing twice without a terminate in
  // between is refused for component and controller alike.
  const struct {
    const char* name;
    std::vector<Step> steps;
  } rows[] = {
      {"the usual order",
       {{"setup", kResultOk}, {"activate", kResultOk}, {"processing on", kResultOk}, {"process", kResultOk},
        {"processing off", kResultOk}, {"deactivate", kResultOk}}},
      {"process before any setup", {{"process", kResultFalse}}},
      {"activate without setup", {{"activate", kResultOk}, {"process", kResultOk}, {"deactivate", kResultOk}}},
      {"activate and deactivate twice",
       {{"setup", kResultOk}, {"activate", kResultOk}, {"activate", kResultOk}, {"process", kResultOk},
        {"deactivate", kResultOk}, {"deactivate", kResultOk}}},
      {"processing while inactive",
       {{"processing on", kAnyResult}, {"process", kResultFalse}, {"processing off", kAnyResult}}},
      {"processing off first, process after deactivate",
       {{"processing off", kAnyResult}, {"setup", kResultOk}, {"activate", kResultOk}, {"deactivate", kResultOk},
        {"process", kResultOk}}},
      {"setup refused, then accepted",
       {{"bad setup", kResultFalse}, {"activate", kResultFalse}, {"setup", kResultOk}, {"activate", kResultOk}}},
      {"initialize twice", {{"initialize", kResultFalse}, {"setup", kResultOk}, {"activate", kResultOk}}},
      {"terminate and initialize again",
       {{"terminate", kResultOk}, {"initialize", kResultOk}, {"setup", kResultOk}, {"activate", kResultOk},
        {"process", kResultOk}}},
      {"terminate twice", {{"terminate", kResultOk}, {"terminate", kAnyResult}, {"initialize", kResultOk}}},
      {"controller initialize twice", {{"controller initialize", kResultFalse}}},
      {"controller terminate and initialize again",
       {{"controller terminate", kResultOk}, {"controller initialize", kResultOk}}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin);
    pendula::hosting::HostApplication& host = plugin->hostApplication();
    ProcessBuffers buffers(2, 512);
    // The entries capture this row's plug-in, host and buffers by reference, so the table is built
    // anew for each row. The bad setup differs from the good one only in its maximum block size of
    // zero.
    const std::map<std::string, std::function<tresult()>> calls = {
        {"setup", [&] { return plugin->setupProcessing(48000, 512); }},
        {"bad setup", [&] { return plugin->setupProcessing(48000, 0); }},
        {"activate", [&] { return plugin->component()->setActive(true); }},
        {"deactivate", [&] { return plugin->component()->setActive(false); }},
        {"processing on", [&] { return plugin->processor()->setProcessing(true); }},
        {"processing off", [&] { return plugin->processor()->setProcessing(false); }},
        {"process", [&] { return plugin->process(buffers, 512); }},
        {"initialize", [&] { return plugin->component()->initialize(&host); }},
        {"terminate", [&] { return plugin->component()->terminate(); }},
        {"controller initialize", [&] { return plugin->controller()->initialize(&host); }},
        {"controller terminate", [&] { return plugin->controller()->terminate(); }},
    };
    for (const Step& step : row.steps) {
      // A step name that is not in the table makes at() throw, so a misspelt row fails instead of
      // being skipped.
      const tresult result = calls.at(step.call)();
      EXPECT_TRUE(step.expected == kAnyResult || result == step.expected) << step.call << " gave " << result;
    }
    // The counts must be the same after every row. An initialize that added its buses or
    // parameters a second time would show up here as doubled numbers.
    EXPECT_EQ(plugin->component()->getBusCount(kAudio, kOutput), 1);
    EXPECT_EQ(plugin->component()->getBusCount(kEvent, kInput), 1);
    EXPECT_EQ(plugin->controller()->getParameterCount(), 22);
    // Some rows end active and others inactive. Deactivating first gives start() the same footing
    // for all of them, and the result is ignored because it does not matter here.
    plugin->component()->setActive(false);
    ASSERT_TRUE(plugin->start(48000, 512));
    EXPECT_GT(peakOfANote(*plugin), 0.01f);
  }
}

// Suspending and resuming keeps the state, drops the voices that were
// sounding, and plays afterwards exactly as a fresh instance restored from
// the same state.
TEST(Conformance, SuspendAndResume) {
  auto plugin = loadPlugin();
  ASSERT_TRUE(plugin);
  ASSERT_TRUE(plugin->start(48000, 512));
  ProcessBuffers buffers(2, 512);
  // Both changes reach the plug-in through the process call, so the state comparison below also
  // covers values that arrived as automation. The note is never released and would still be held
  // without the suspension.
  ParameterChanges changes;
  changes.add(lirex::kParamOsc1Wave, 0, 1.0);
  changes.add(lirex::kParamAmpRelease, 100, 0.9);
  EventList events;
  events.addNoteOn(0, 60, 0.8f);
  ASSERT_EQ(plugin->process(buffers, 512, &changes, &events), kResultOk);
  std::vector<char> before;
  ASSERT_TRUE(plugin->componentState(before));

  ASSERT_EQ(plugin->deactivate(), kResultOk);
  ASSERT_EQ(plugin->activate(), kResultOk);
  std::vector<char> after;
  ASSERT_TRUE(plugin->componentState(after));
  EXPECT_EQ(after, before);
  ASSERT_EQ(plugin->process(buffers, 512), kResultOk);
  // One bit per channel: 3 is bits 0 and 1, so both output channels are reported silent.
  EXPECT_EQ(buffers.outputBus().silenceFlags, 3u) << "the held note went with the suspension";

  auto fresh = loadPlugin();
  ASSERT_TRUE(fresh);
  // The state is restored before the start, and one empty block follows, so both instances have
  // processed the same number of frames since activation when the comparison begins.
  ASSERT_EQ(fresh->setComponentState(before), kResultOk);
  ASSERT_TRUE(fresh->start(48000, 512));
  ProcessBuffers freshBuffers(2, 512);
  ASSERT_EQ(fresh->process(freshBuffers, 512), kResultOk);  // as the resumed one did
  // 2048 frames, with one note at frame 10 of the first block. Samples are compared for equality
  // without a tolerance, so anything left over from before the suspension shows as a difference.
  for (int block = 0; block < 4; ++block) {
    EventList note;
    if (block == 0) note.addNoteOn(10, 64, 0.7f);
    ASSERT_EQ(plugin->process(buffers, 512, nullptr, &note), kResultOk);
    ASSERT_EQ(fresh->process(freshBuffers, 512, nullptr, &note), kResultOk);
    for (int32 c = 0; c < 2; ++c)
      for (int32 i = 0; i < 512; ++i) ASSERT_EQ(buffers.output(c)[i], freshBuffers.output(c)[i]) << block << " " << i;
  }
}

// One stream of notes and automation, the automation points every 1, 16,
// 128 or 1000 frames, rendered in blocks of different sizes (one frame
// each, odd sizes, random sizes) with empty parameter flushes in between:
// every rendering is the same to the bit.
TEST(Conformance, EveryBlockPatternRendersTheSameStream) {
  constexpr int64 kFrames = 6000;
  struct Point {
    int64 frame;
    ParamID id;
    double value;
  };
  // Renders the whole stream on a fresh instance and returns it as interleaved stereo, 12000
  // samples for 6000 frames. The block sizes repeat from the start when the list runs out, and
  // notes and points are placed by absolute frame, so the pattern decides only where the stream is
  // cut.
  const auto render = [&](int64 automationEvery, const std::vector<int32>& blocks, bool flushes) {
    auto plugin = loadPlugin();
    EXPECT_TRUE(plugin && plugin->start(48000, kMaxBlock));
    std::vector<Point> points;
    for (int64 f = 0; f < kFrames; f += automationEvery) {
      // The level stays within 0 to 1. The rate climbs from 0 to 0.999 and starts over every 1000
      // frames, so with points every 1000 frames it is set to 0 each time.
      points.push_back({f, lirex::kParamOsc1Level, 0.5 + 0.5 * std::sin(static_cast<double>(f) / 700)});
      points.push_back({f, lirex::kParamLfoRate, static_cast<double>(f % 1000) / 1000});
    }
    ProcessBuffers buffers(2, kMaxBlock);
    std::vector<float> out;
    size_t nextPoint = 0;
    for (int64 done = 0, b = 0; done < kFrames; ++b) {
      // The last block is cut to what remains: eleven blocks of 512 make 5632 frames, which leaves
      // 368.
      const int32 length = static_cast<int32>(std::min<int64>(blocks[b % blocks.size()], kFrames - done));
      ParameterChanges changes;
      EventList events;
      // nextPoint carries over from block to block, so each point is sent exactly once. Offsets
      // count from the block's start: the point at frame 1000 has offset 488 in the block that
      // begins at 512.
      for (; nextPoint < points.size() && points[nextPoint].frame < done + length; ++nextPoint)
        changes.add(points[nextPoint].id, static_cast<int32>(points[nextPoint].frame - done), points[nextPoint].value);
      // Each note falls into exactly one block, since the range excludes its end. The frame gives
      // the pitch: 5, 1500, 1501 and 4000 become 53, 60, 61 and 64.
      for (const int64 noteFrame : {int64{5}, int64{1500}, int64{1501}, int64{4000}})
        if (noteFrame >= done && noteFrame < done + length)
          events.addNoteOn(static_cast<int32>(noteFrame - done), static_cast<int16>(48 + noteFrame % 24), 0.7f);
      // Releases the note that began at frame 5. It is added after the note-ons, yet the list
      // stays in frame order, because the next note is 1000 frames away and no block exceeds 512.
      if (3000 >= done && 3000 < done + length) events.addNoteOff(static_cast<int32>(3000 - done), 53);
      EXPECT_EQ(plugin->process(buffers, length, &changes, &events), kResultOk);
      for (int32 i = 0; i < length; ++i) {
        out.push_back(buffers.output(0)[i]);
        out.push_back(buffers.output(1)[i]);
      }
      // A call with zero frames and no changes must leave the stream where it is, so done does not
      // move and nothing is added to the output.
      if (flushes) {
        EXPECT_EQ(plugin->process(buffers, 0), kResultOk);
      }
      done += length;
    }
    return out;
  };
  // The seed is fixed and the standard defines this generator's output, so the sizes, from 1 to
  // 512, are the same on every platform. A standard distribution in place of the remainder would
  // not promise that.
  std::mt19937 random(20261218);
  std::vector<int32> randomBlocks;
  for (int i = 0; i < 64; ++i) randomBlocks.push_back(1 + static_cast<int32>(random() % kMaxBlock));
  for (const int64 every : {int64{1}, int64{16}, int64{128}, int64{1000}}) {
    SCOPED_TRACE(every);
    const std::vector<float> reference = render(every, {512}, false);
    float peak = 0;
    for (float sample : reference) peak = std::max(peak, std::fabs(sample));
    // Without sound in the reference, the comparisons below would hold between silent streams and
    // prove nothing.
    EXPECT_GT(peak, 0.05f);
    const struct {
      const char* name;
      std::vector<int32> blocks;
      bool flushes;
    } patterns[] = {
        {"one frame", {1}, false},
        {"odd sizes with flushes", {7, 64, 1, 300, 128, 512}, true},
        {"random sizes", randomBlocks, false},
    };
    for (const auto& pattern : patterns) {
      const std::vector<float> rendered = render(every, pattern.blocks, pattern.flushes);
      // The sizes must match before the search, which indexes both vectors up to the reference's
      // length.
      ASSERT_EQ(rendered.size(), reference.size());
      // The index counts interleaved samples: half of it is the frame, and an odd index is the
      // second channel. Reaching the full size means that no sample differs.
      size_t firstDifference = 0;
      while (firstDifference < reference.size() && rendered[firstDifference] == reference[firstDifference])
        ++firstDifference;
      EXPECT_EQ(firstDifference, reference.size()) << pattern.name;
    }
  }
}

// A flush with a change is the change at the next block's first frame;
// the silence flags the host passes in never survive the call.
TEST(Conformance, FlushesAndSilenceFlags) {
  std::vector<std::vector<float>> played;
  // The first run sends the change in a call of zero frames and then plays the note without it;
  // the second sends it along with the note. The first output channel of both must be identical.
  for (const bool viaFlush : {true, false}) {
    auto plugin = loadPlugin();
    ASSERT_TRUE(plugin && plugin->start(48000, 512));
    ProcessBuffers buffers(2, 512);
    ParameterChanges change;
    change.add(lirex::kParamOsc2Interval, 0, 0.25);
    if (viaFlush) {
      ASSERT_EQ(plugin->process(buffers, 0, &change), kResultOk);
    }
    EventList note;
    note.addNoteOn(0, 60, 0.8f);
    ASSERT_EQ(plugin->process(buffers, 512, viaFlush ? nullptr : &change, &note), kResultOk);
    played.emplace_back(buffers.output(0), buffers.output(0) + 512);
  }
  EXPECT_EQ(played[0], played[1]);

  auto plugin = loadPlugin();
  ASSERT_TRUE(plugin && plugin->start(48000, 512));
  ProcessBuffers buffers(2, 512);
  // Fills the process data by hand, because the flags have to be set between preparing the buffers
  // and the call. All 64 bits go in set, so a result of 0 or 3 can only come from the plug-in
  // writing them.
  const auto processWithFlagsIn = [&](int32 frames, EventList* events) {
    ProcessData& data = buffers.prepare(frames, nullptr, events);
    data.outputs[0].silenceFlags = ~uint64{0};
    EXPECT_EQ(plugin->processor()->process(data), kResultOk);
    return data.outputs[0].silenceFlags;
  };
  EXPECT_EQ(processWithFlagsIn(1, nullptr), 3u);
  EXPECT_EQ(processWithFlagsIn(512, nullptr), 3u);
  EventList on;
  on.addNoteOn(0, 60, 0.8f);
  // With a note sounding neither channel may be marked silent, or a host could drop the audio.
  EXPECT_EQ(processWithFlagsIn(512, &on), 0u);
  EventList off;
  off.addNoteOff(0, 60);
  EXPECT_EQ(processWithFlagsIn(512, &off), 0u) << "the release sounds";
  uint64 flags = 0;
  // Allows at most 100 blocks, 51200 frames or a little over a second at 48 kHz, for the release
  // to fade out. A longer tail fails the check below.
  for (int block = 0; block < 100 && flags != 3u; ++block) flags = processWithFlagsIn(512, nullptr);
  EXPECT_EQ(flags, 3u) << "silent again after the release";
}

}  // namespace
