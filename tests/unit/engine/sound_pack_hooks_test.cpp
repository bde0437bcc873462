// The engine's sound-pack and pad-override hooks as this instrument has them
// (banks refused, recalls reported missing, pad sets kept and published),
// and the family's velocity resolution with controls a sampler catalogue
// would have.
#include "engine/sampler_velocity.h"
#include "tests/unit/engine/engine_test_support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>

namespace lirex::testing {
namespace {

// Builds an override that sets a single field: the bit for that field in setMask marks which entry
// of values counts.
SamplerPadOverride pad(const std::string& key, SamplerPadField field = kPadGain, double value = 2.0) {
  SamplerPadOverride entry;
  entry.key = key;
  entry.setMask = 1u << field;
  entry.values[field] = value;
  return entry;
}

TEST(SoundPackHooks, BanksAreRefused) {
  FakeEngine f;
  EXPECT_FALSE(f.engine->requestSampleBankIndex(0));
  EXPECT_FALSE(f.engine->publishRuntimeBank(std::make_shared<const StagedBank>()));
  EXPECT_FALSE(f.engine->publishRuntimeBank(nullptr));
  EXPECT_EQ(f.engine->runtimeBank(), nullptr);
  // With no bank the velocity comes back unchanged.
  EXPECT_EQ(f.engine->resolveSamplerVelocity(60, 0.7), 0.7);
  // Refusing a bank through these calls is silent; only the recall and failure hooks tested below
  // write records.
  EXPECT_EQ(f.engine->diagnostics().count, 0u);
}

TEST(SoundPackHooks, RestoredStateNamingABankIsReportedMissing) {
  FakeEngine f;
  EXPECT_EQ(f.engine->recallSampleBank(""), kRecallNoBank);
  EXPECT_EQ(f.engine->recallSampleBank("abc"), kRecallBankNotInBuild);
  const lirex_runtime_diagnostic_ring& ring = f.engine->diagnostics();
  ASSERT_EQ(ring.count, 1u);
  EXPECT_EQ(ring.records[0].code, 27u);
  EXPECT_EQ(ring.records[0].severity, 2);
  EXPECT_EQ(ring.records[0].phase, 9);
  EXPECT_STREQ(ring.records[0].message,
               "state recall named a bank this build does not contain; parameters kept, output silent, no bank "
               "substituted");
  EXPECT_STREQ(ring.records[0].detail, "{\"bank\":\"abc\",\"banks\":0}");
}

TEST(SoundPackHooks, RecallFailuresOfOtherOutcomesRecordNothing) {
  FakeEngine f;
  // 3 was a manifest hash that differs from a compiled bank's: with no
  // compiled banks it never arises, and is not recorded.
  f.engine->recordBankRecallFailure(3, "ignored");
  f.engine->recordBankRecallFailure(1, "ignored");
  f.engine->recordBankRecallFailure(kRecallNoBank, "ignored");
  EXPECT_EQ(f.engine->diagnostics().count, 0u);
}

TEST(SoundPackHooks, RuntimeBankFailuresAreRecordedWithTheOutcomeName) {
  struct Case {
    uint32_t outcome;
    uint32_t code;
    const char* name;
  };
  FakeEngine f;
  // A successful outcome must record nothing; otherwise the count below would be 5 and every
  // record would be one place off its case.
  f.engine->recordRuntimeBankFailure(kBankOk, "nothing", "user-folder");
  // Only the hash mismatch has a code of its own. The last row uses a number without a named
  // constant here and is reported as a missing bank.
  const Case cases[] = {{kBankTooLarge, 27, "bank-too-large"},
                        {kBankHashMismatch, 28, "bank-hash-mismatch"},
                        {kBankMalformed, 27, "bank-malformed"},
                        {9, 27, "bank-missing"}};
  for (const Case& c : cases)
    f.engine->recordRuntimeBankFailure(c.outcome, "the engine refused the staged bank (arena capacity)", "hosted");
  // A reference to the live ring, so the record added at the end of the test can be read through
  // it as well.
  const lirex_runtime_diagnostic_ring& ring = f.engine->diagnostics();
  ASSERT_EQ(ring.count, 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(ring.records[i].code, cases[i].code);
    EXPECT_EQ(ring.records[i].severity, 2);
    EXPECT_EQ(ring.records[i].phase, 4);
    EXPECT_EQ(std::string(ring.records[i].message),
              std::string("runtime bank load refused (") + cases[i].name +
                  "): the engine refused the staged bank (arena capacity)");
    EXPECT_EQ(std::string(ring.records[i].detail),
              std::string("{\"reason\":\"") + cases[i].name + "\",\"source\":\"hosted\"}");
  }
  // A long loader message is cut with the record.
  f.engine->recordRuntimeBankFailure(kBankMalformed, std::string(400, 'e').c_str(), "user-folder");
  // The limit covers the whole message: the 44 characters up to and including "(bank-malformed): "
  // leave room for 147 of the 400 letters.
  EXPECT_EQ(std::strlen(ring.records[4].message), 191u);
}

TEST(PadOverrides, SetsTheEngineCannotAcceptLeaveTheCurrentOne) {
  FakeEngine f;
  // Gives the refused sets something to damage: the set, its generation and the pointer for the
  // audio side must all survive them.
  ASSERT_TRUE(f.engine->publishSamplerPadOverrides({pad("kick")}));
  const auto current = f.engine->samplerPadOverrides();
  const uint32_t generation = f.engine->samplerPadOverrideGeneration();

  SamplerPadOverrides tooMany;
  // One more than the 256 pads accepted in the next test.
  for (int i = 0; i < 257; ++i) tooMany.push_back(pad("pad" + std::to_string(i)));
  SamplerPadOverride noFields = pad("snare");
  noFields.setMask = 0;
  // Each set breaks one rule. The second puts its bad entry after a good one, so a set must be
  // refused whole and not accepted up to the error.
  const SamplerPadOverrides refused[] = {tooMany, {pad("snare"), pad("")}, {pad(std::string(161, 'k'))}, {noFields}};
  for (const SamplerPadOverrides& set : refused) EXPECT_FALSE(f.engine->publishSamplerPadOverrides(set));
  // Compares pointers: the same object must stay published, not an equal copy.
  EXPECT_EQ(f.engine->samplerPadOverrides(), current);
  EXPECT_EQ(f.engine->samplerPadOverrideGeneration(), generation);
  EXPECT_EQ(f.engine->publishedSamplerPadOverrides_rt(), current.get());
  // The longest key accepted, one character shorter than the one refused above.
  EXPECT_TRUE(f.engine->publishSamplerPadOverrides({pad(std::string(160, 'k'))}));
}

TEST(PadOverrides, AcceptedSetIsPublishedAndTheOldOneReleasedUnlessInUse) {
  FakeEngine f;
  // Null until the first publication, unlike the empty set published at the end of this test.
  EXPECT_EQ(f.engine->samplerPadOverrides(), nullptr);
  SamplerPadOverrides full;
  for (int i = 0; i < 256; ++i) full.push_back(pad("pad" + std::to_string(i)));
  const uint32_t before = f.engine->samplerPadOverrideGeneration();
  ASSERT_TRUE(f.engine->publishSamplerPadOverrides(full));
  EXPECT_EQ(f.engine->samplerPadOverrideGeneration(), before + 1);
  ASSERT_EQ(f.engine->samplerPadOverrides()->size(), 256u);
  EXPECT_EQ(f.engine->samplerPadOverrides()->back().key, "pad255");
  // A weak pointer observes the release without delaying it; a shared pointer held here would keep
  // the set alive by itself.
  const std::weak_ptr<const SamplerPadOverrides> first = f.engine->samplerPadOverrides();
  EXPECT_EQ(f.engine->publishedSamplerPadOverrides_rt(), first.lock().get());

  // A reader still announces the first set: it survives the next publication.
  f.engine->announceSamplerPadOverridesInUse_rt(f.engine->publishedSamplerPadOverrides_rt());
  ASSERT_TRUE(f.engine->publishSamplerPadOverrides({pad("kick")}));
  // The set has been replaced but not destroyed, because the announced pointer may still be read.
  EXPECT_FALSE(first.expired());
  const std::weak_ptr<const SamplerPadOverrides> second = f.engine->samplerPadOverrides();

  // Once the reader lets go, the next publication releases both.
  f.engine->announceSamplerPadOverridesInUse_rt(nullptr);
  // Old sets are released during a publication, not when the reader lets go, so another one is
  // needed before the checks below.
  ASSERT_TRUE(f.engine->publishSamplerPadOverrides({}));
  EXPECT_TRUE(first.expired());
  EXPECT_TRUE(second.expired());
  EXPECT_TRUE(f.engine->samplerPadOverrides()->empty());  // an empty set clears the overrides
  // One step for each of the three accepted publications; announcing a set in use does not count.
  EXPECT_EQ(f.engine->samplerPadOverrideGeneration(), before + 3);
}

// Velocity controls on three catalogue parameters, as a sampler product has them.
constexpr uint32_t kMode = 18, kFixed = 19, kVariation = 20;

TEST(SamplerVelocity, ResolvesPlayedFixedSensitiveAndVariedVelocities) {
  struct Case {
    const char* name;
    double mode, fixed, variation;
    int32_t note;
    double velocity;
    double expected;
  };
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Results stay within 0.01 to 1, and NaN gives 0.01. Sensitivity 0.5 halves the distance to full
  // velocity: 1 - 0.5 * (1 - 0.6) = 0.8. Variation scales the result by 1 + v * (2r - 1), where r
  // is the next random step: 0.0979 with v = 0.1 gives a factor of 0.9196 and a velocity of
  // 0.7357. A variation of 2 counts as 0.25, giving 0.4794.
  const Case cases[] = {
      {"played", 0, 0, 0, 60, 0.7, 0.7},
      {"played above 1", 0, 0, 0, 60, 1.5, 1.0},
      {"played negative", 0, 0, 0, 60, -1, 0.01},
      {"played NaN", 0, 0, 0, 60, nan, 0.01},
      {"fixed", 1, 0.3, 0, 60, 0.9, 0.3},
      {"fixed too high", 1.4, 5, 0, 60, 0.9, 1.0},
      {"fixed NaN", 1, nan, 0, 60, 0.9, 0.01},
      {"sensitivity 0.5 on the kick pad", 0, 0, 0, 36, 0.6, 0.8},
      {"sensitivity and first variation step", 0, 0, 0.1, 36, 0.6, 0.8 * (1 + 0.1 * (2 * 0.09788274765014648 - 1))},
      {"variation capped at 0.25", 0, 0, 2, 60, 0.6, 0.6 * (1 + 0.25 * (2 * 0.09788274765014648 - 1))},
  };
  StagedBank bank;
  StagedZone kick;
  kick.id = "kick";
  kick.lowKey = kick.highKey = 36;
  // Differs from the kick only in its id, its note and its choke group, so the different
  // sensitivity checked below comes from the group.
  StagedZone hat = kick;
  hat.id = "hat";
  hat.lowKey = hat.highKey = 42;
  hat.chokeGroup = 1;
  bank.zones = {kick, hat};
  const SamplerPadOverrides overrides = {pad("kick", kPadVelocitySensitivity, 0.5),
                                         pad("hat", kPadVelocitySensitivity, 0.5)};
  for (const Case& c : cases) {
    // A new object for each case, so that every varied case uses the first step of the random
    // sequence.
    SamplerVelocity velocity({static_cast<int32_t>(kMode), static_cast<int32_t>(kFixed),
                              static_cast<int32_t>(kVariation)});
    // Combines the overrides, which are keyed by zone id, with the bank, which says which notes a
    // zone covers. It must run before resolve for note 36 to get its 0.5.
    velocity.refreshSensitivity(overrides, &bank);
    ParamTargets targets;
    targets.setTarget(kMode, c.mode);
    targets.setTarget(kFixed, c.fixed);
    targets.setTarget(kVariation, c.variation);
    EXPECT_DOUBLE_EQ(velocity.resolve(targets, c.note, c.velocity), c.expected) << c.name;
  }
  SamplerVelocity velocity({0, 1, 2});
  velocity.refreshSensitivity(overrides, &bank);
  EXPECT_EQ(velocity.sensitivity(36), 0.5f);
  EXPECT_EQ(velocity.sensitivity(42), 1.0f);  // in a choke group
  // One past the highest MIDI note; it gets the neutral value.
  EXPECT_EQ(velocity.sensitivity(128), 1.0f);
  // Without a bank no key can be matched to a note, so the earlier 0.5 must be replaced by 1 and
  // not kept.
  velocity.refreshSensitivity(overrides, nullptr);
  EXPECT_EQ(velocity.sensitivity(36), 1.0f);
}

TEST(SamplerVelocity, SetupRestartsTheVariationSequence) {
  SamplerVelocity velocity({static_cast<int32_t>(kMode), static_cast<int32_t>(kFixed), static_cast<int32_t>(kVariation)});
  ParamTargets targets;
  targets.setTarget(kMode, 0);
  targets.setTarget(kVariation, 0.25);
  const double first = velocity.resolve(targets, 60, 0.5);
  const double second = velocity.resolve(targets, 60, 0.5);
  // The second step of the sequence: 2 * 0.0747 - 1 = -0.8507, so the factor is 0.7873 and the
  // velocity 0.3937.
  EXPECT_DOUBLE_EQ(second, 0.5 * (1 + 0.25 * (2 * 0.07466882467269897 - 1)));
  velocity.resetRandom();
  // Exact equality is right here, since a restarted sequence repeats the same calculation.
  EXPECT_EQ(velocity.resolve(targets, 60, 0.5), first);
}

}  // namespace
}  // namespace lirex::testing
