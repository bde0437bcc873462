/*
 * Loads sound packs from disk through loadRuntimeBank and checks what comes back: an outcome with
 * its exact error text, or a staged bank. The tests start from a small valid pack written to a
 * temporary folder, change one thing in it and load again, so a failure points at that change.
 * Error cases run through a table and one shared check; the later tests look inside a successful
 * load at the sample pool, the chosen instrument, the presets and the zone fields. The error texts
 * are compared whole, so rewording one in the loader means changing it here too.
 */
#include "banks/runtime_bank_loader.h"

#include "tests/unit/banks/pack_fixture.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <sstream>

namespace lirex {
namespace {

using testing::assetEntry;
using testing::Bytes;
using testing::instrumentText;
using testing::manifestText;
using testing::mono16Wav;
using testing::object;
using testing::PackFixture;

// The value of one 16-bit step once samples are scaled to floats. Dividing by 32768, a power of
// two, is exact for these small values, so the pool can be compared with EXPECT_EQ and no
// tolerance.
constexpr float kStep = 1.0f / 32768.0f;

// The pack most cases start from: assets "a" (600 frames, size and digest
// declared), "b" (401 frames) and "spare" (used by no zone); instruments "a"
// and "b" and kit "k", each with a document.
struct BasePack {
  // 600 two-byte samples are 1200 bytes, and the header brings the file to 1244, the number that
  // the size cases below spell out. Changing the frame count means changing those cases and the
  // arena sizes too.
  Bytes a = mono16Wav(600);
  // The rate differs from asset a's 48000, so a zone or bank that took its rate from the wrong
  // asset would show.
  Bytes b = mono16Wav(401, 44100);
  // Named by the kit's document but by neither instrument's, so loads of an instrument verify this
  // file without needing its audio.
  Bytes spare = mono16Wav(10);
  // Built from a's size and digest, so it has to be declared after a: members are initialised in
  // the order of declaration. Assets b and spare declare neither size nor digest, which lets a
  // case replace the bytes of spare without causing a mismatch.
  std::string assets =
      "[" +
      assetEntry("a", "samples/a.wav",
                 "\"bytes\":" + std::to_string(a.size()) + ",\"sha256\":\"" + testing::digestOf(a) + "\"") +
      "," + assetEntry("b", "samples/b.wav") + "," + assetEntry("spare", "samples/spare.wav") + "]";
  // The second instrument has no name on purpose; StagesTheBank expects an empty name for it, not
  // its id.
  std::string instruments =
      "[{\"id\":\"a\",\"name\":\"Alpha\",\"document\":\"inst/a.json\"},{\"id\":\"b\",\"document\":\"inst/b.json\"}]";
  std::string kits = "[{\"id\":\"k\",\"name\":\"Kit\",\"document\":\"inst/k.json\"}]";
  // Uses both assets, so loading instrument a needs 600 + 401 = 1001 pool frames.
  std::string zonesA = "[{\"id\":\"z1\",\"assetId\":\"a\"},{\"id\":\"z2\",\"assetId\":\"b\"}]";

  // Writes the manifest and the files it names. Calling it again on the same pack puts damaged
  // files back to their valid contents, which RefusesOversizedFilesUnread relies on between its
  // steps.
  void writeTo(const PackFixture& pack) const {
    pack.write("samples/a.wav", a);
    pack.write("samples/b.wav", b);
    pack.write("samples/spare.wav", spare);
    pack.manifest(manifestText(assets, instruments, kits));
    pack.write("inst/a.json", instrumentText(zonesA));
    pack.write("inst/b.json", instrumentText("[{\"id\":\"zb\",\"assetId\":\"b\"}]"));
    pack.write("inst/k.json", instrumentText("[{\"id\":\"pad1\",\"assetId\":\"spare\"}]"));
  }
};

// What a load should report. The error is the full text and is empty for a load that succeeds.
struct Expect {
  RuntimeBankOutcome outcome;
  std::string error;
};

// Loads the pack once and checks outcome, text and, on failure, that the bank is empty. It uses
// EXPECT checks, so a mismatch is reported under the case's name and the remaining cases still
// run.
void expectLoad(const PackFixture& pack, const std::string& request, uint64_t arena, const Expect& expected,
                const std::string& name) {
  const RuntimeBankLoad load = loadRuntimeBank(pack.root(), arena, request);
  // Compares the outcomes by name, so that a failure prints words instead of enum numbers; the
  // std::string on one side makes it a comparison of contents.
  EXPECT_EQ(runtimeBankOutcomeName(load.outcome), std::string(runtimeBankOutcomeName(expected.outcome))) << name;
  EXPECT_EQ(load.error, expected.error) << name;
  if (load.outcome != kBankOk) {
    EXPECT_TRUE(load.bank.id.empty() && load.bank.zones.empty() && load.bank.samples.empty())
        << name << ": a failed load hands back no bank";
  }
}

// Each row damages or varies the base pack in one way and states the exact result. Rows with
// nearly the same damage show where a rule stops: spare's bad bytes pass while no zone uses them
// and fail once one does, yet a missing or wrongly hashed spare fails even when instrument a,
// which does not use it, is requested.
TEST(RuntimeBankLoader, OutcomesAndTexts) {
  const BasePack base;
  // The same digest in capitals. It must be refused, since digests are compared as lower-case
  // text.
  const std::string upperDigest = [&] {
    std::string digest = testing::digestOf(base.a);
    for (char& c : digest) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return digest;
  }();
  // The error text quotes the first 16 hex digits of the digest computed from the file, in lower
  // case, not the one that the manifest declares.
  const std::string computedPrefix = testing::digestOf(base.a).substr(0, 16);
  // Ends the table with asset b and leaves spare undeclared. The kit's document still names spare,
  // but the rows using this load instrument a, so that document does not matter.
  const std::string withSpare = "," + assetEntry("b", "samples/b.wav") + "]";
  // Puts the entry under test first in the table, where it stands in for asset a; b follows
  // unchanged, so instrument a's second zone still resolves.
  const auto assets = [&](const std::string& first) { return "[" + first + withSpare; };
  const auto manifestWith = [&](const std::string& assetTable) {
    return manifestText(assetTable, base.instruments, base.kits);
  };
  namespace fs = std::filesystem;

  const struct {
    const char* name;
    // The functions hold base and the helpers above by reference, which is sound because the table
    // is used up within this test.
    std::function<void(const PackFixture&)> change;  // applied after the base pack is written
    // An id to look for among instruments and kits; empty takes the first entry that has a
    // document.
    std::string request;
    // Frames available for the pool. 0 sets no limit: the base pack's 1001 frames load with it,
    // fit exactly into 1001 and are refused at 1000.
    uint64_t arena;
    // "PACK" in the text stands for the pack's root folder, which is not known until the pack has
    // been created.
    Expect expected;
  } cases[] = {
      {"the base pack loads", [](const PackFixture&) {}, "", 0, {kBankOk, ""}},
      {"no bank.json",
       [](const PackFixture& p) { fs::remove(p.root() + "/bank.json"); },
       "",
       0,
       {kBankMissing, "cannot read PACK/bank.json"}},
      {"bank.json an array",
       [](const PackFixture& p) { p.manifest(std::string("[1]")); },
       "",
       0,
       {kBankMalformed, "bank.json is not a JSON object"}},
      {"bank.json broken",
       [](const PackFixture& p) { p.manifest(std::string("{\"format\":")); },
       "",
       0,
       {kBankMalformed, "bank.json is not a JSON object"}},
      {"format v2",
       [](const PackFixture& p) { p.manifest(std::string("{\"format\":\"lirex-sound-pack/v2\",\"id\":\"x\"}")); },
       "",
       0,
       {kBankMalformed, "bank.json format is \"lirex-sound-pack/v2\", expected lirex-sound-pack/v1"}},
      {"format not a string",
       [](const PackFixture& p) { p.manifest(std::string("{\"format\":1,\"id\":\"x\"}")); },
       "",
       0,
       {kBankMalformed, "bank.json format is \"\", expected lirex-sound-pack/v1"}},
      {"no id",
       [](const PackFixture& p) { p.manifest(std::string("{\"format\":\"lirex-sound-pack/v1\",\"id\":7}")); },
       "",
       0,
       {kBankMalformed, "bank.json declares no id"}},
      {"empty assetTable",
       [&](const PackFixture& p) { p.manifest(manifestWith("[]")); },
       "",
       0,
       {kBankMalformed, "bank.json declares no assetTable"}},
      {"assetTable an object",
       [&](const PackFixture& p) { p.manifest(manifestWith("{\"a\":1}")); },
       "",
       0,
       {kBankMalformed, "bank.json declares no assetTable"}},
      {"entry without path",
       [&](const PackFixture& p) { p.manifest(manifestWith(assets("{\"id\":\"a\"}"))); },
       "",
       0,
       {kBankMalformed, "assetTable entry missing id or path"}},
      {"dot-dot path",
       [&](const PackFixture& p) { p.manifest(manifestWith(assets(assetEntry("a", "samples/../a.wav")))); },
       "",
       0,
       {kBankMalformed, "asset \"a\" path escapes the bank directory"}},
      {"absolute path",
       [&](const PackFixture& p) { p.manifest(manifestWith(assets(assetEntry("a", p.root() + "/samples/a.wav")))); },
       "",
       0,
       {kBankMalformed, "asset \"a\" path escapes the bank directory"}},
      {"backslash path",
       [&](const PackFixture& p) { p.manifest(manifestWith(assets(assetEntry("a", "samples\\\\a.wav")))); },
       "",
       0,
       {kBankMalformed, "asset \"a\" path escapes the bank directory"}},
      {"link leaving the pack",
       [&](const PackFixture& p) {
         // The outside file has the same valid audio as asset a, so the place it lies in is the
         // one thing wrong with it.
         p.folder().write("outside.wav", base.a);
         fs::create_symlink(p.folder().path() + "/outside.wav", p.root() + "/samples/link.wav");
         p.manifest(manifestWith(assets(assetEntry("a", "samples/link.wav"))));
       },
       "",
       0,
       {kBankMalformed, "asset \"a\" path escapes the bank directory"}},
      {"folder link leaving the pack",
       [&](const PackFixture& p) {
         p.folder().write("elsewhere/a.wav", base.a);
         // Here the folder is the link and a.wav itself is a regular file, so looking at the last
         // part of the path alone would not notice that it leaves the pack.
         fs::create_symlink(p.folder().path() + "/elsewhere", p.root() + "/linked");
         p.manifest(manifestWith(assets(assetEntry("a", "linked/a.wav"))));
       },
       "",
       0,
       {kBankMalformed, "asset \"a\" path escapes the bank directory"}},
      {"link inside the pack",
       [&](const PackFixture& p) {
         // The target is relative to the folder holding the link, so it means samples/a.wav. Links
         // are allowed as long as they end inside the pack.
         fs::create_symlink("a.wav", p.root() + "/samples/alias.wav");
         p.manifest(manifestWith(assets(assetEntry("a", "./samples/alias.wav"))));
       },
       "",
       0,
       {kBankOk, ""}},
      {"flac codec",
       [&](const PackFixture& p) {
         // The file is a good WAV. The declared codec alone causes the refusal; the contents are
         // not used to overrule it.
         p.manifest(manifestWith(assets(assetEntry("a", "samples/a.wav", "\"codec\":\"flac\""))));
       },
       "",
       0,
       {kBankUnsupportedCodec, "asset \"a\" codec \"flac\" is not decoded by the native runtime loader (wav only)"}},
      {"missing file",
       [&](const PackFixture& p) { p.manifest(manifestWith(assets(assetEntry("a", "samples/no.wav")))); },
       "",
       0,
       {kBankMissing, "asset \"a\" file missing: samples/no.wav"}},
      {"a folder for a file",
       [&](const PackFixture& p) { p.manifest(manifestWith(assets(assetEntry("a", "samples")))); },
       "",
       0,
       {kBankMissing, "asset \"a\" file missing: samples"}},
      {"size mismatch",
       [&](const PackFixture& p) {
         // The real size is 1244 bytes, and the text reports both numbers.
         p.manifest(manifestWith(assets(assetEntry("a", "samples/a.wav", "\"bytes\":1000"))));
       },
       "",
       0,
       {kBankHashMismatch, "asset \"a\" is 1244 bytes, manifest declares 1000"}},
      {"size truncated to an integer",
       [&](const PackFixture& p) {
         // 1244.9 is cut to 1244 and matches; rounding to the nearest would give 1245 and fail.
         p.manifest(manifestWith(assets(assetEntry("a", "samples/a.wav", "\"bytes\":1244.9"))));
       },
       "",
       0,
       {kBankOk, ""}},
      {"size beyond 64 bits",
       [&](const PackFixture& p) {
         // 1e20 is above the largest 64-bit value, about 1.8e19. It must end in a mismatch with
         // the number printed in full, not wrap round to some smaller size.
         p.manifest(manifestWith(assets(assetEntry("a", "samples/a.wav", "\"bytes\":1e20"))));
       },
       "",
       0,
       {kBankHashMismatch, "asset \"a\" is 1244 bytes, manifest declares 100000000000000000000"}},
      {"negative size not verified",
       [&](const PackFixture& p) {
         // A negative size counts as none declared, so the file loads without a size check.
         p.manifest(manifestWith(assets(assetEntry("a", "samples/a.wav", "\"bytes\":-1"))));
       },
       "",
       0,
       {kBankOk, ""}},
      {"upper-case digest",
       [&](const PackFixture& p) {
         p.manifest(manifestWith(assets(assetEntry("a", "samples/a.wav", "\"sha256\":\"" + upperDigest + "\""))));
       },
       "",
       0,
       {kBankHashMismatch, "asset \"a\" sha256 " + computedPrefix + "\xE2\x80\xA6 does not match the manifest"}},
      {"unused asset missing",
       [&](const PackFixture& p) { fs::remove(p.root() + "/samples/spare.wav"); },
       "a",
       0,
       {kBankMissing, "asset \"spare\" file missing: samples/spare.wav"}},
      {"unused asset with a wrong digest",
       [&](const PackFixture& p) {
         // Has the length of a real digest but does not belong to spare's bytes. The request is
         // for instrument a, which does not use spare, and the load must still fail.
         const std::string spare =
             assetEntry("spare", "samples/spare.wav", "\"sha256\":\"" + std::string(64, '0') + "\"");
         // The table is written out in full because the assets helper above leaves spare out.
         p.manifest(manifestText(
             "[" + assetEntry("a", "samples/a.wav") + "," + assetEntry("b", "samples/b.wav") + "," + spare + "]",
             base.instruments, base.kits));
       },
       "a",
       0,
       {kBankHashMismatch, "asset \"spare\" sha256 " + testing::digestOf(base.spare).substr(0, 16) +
                               "\xE2\x80\xA6 does not match the manifest"}},
      {"unused asset that is no WAV is not decoded",
       [&](const PackFixture& p) { p.write("samples/spare.wav", std::string("not audio")); },
       "a",
       0,
       {kBankOk, ""}},
      {"unknown instrument",
       [](const PackFixture&) {},
       "zz",
       0,
       {kBankInstrumentUnknown, "bank demo has no instrument or kit \"zz\" (known: a, b, k)"}},
      {"unknown instrument in a bank listing none",
       [&](const PackFixture& p) { p.manifest(manifestText(base.assets, "[{\"document\":\"inst/a.json\"}]", "[]")); },
       "zz",
       0,
       {kBankInstrumentUnknown, "bank demo has no instrument or kit \"zz\" (the bank lists none)"}},
      {"no entry has a document",
       [&](const PackFixture& p) { p.manifest(manifestText(base.assets, "[{\"id\":\"a\"},3]", "[]")); },
       "",
       0,
       {kBankMalformed, "bank.json names no readable instrument/kit document"}},
      {"requested entry has no document",
       [&](const PackFixture& p) { p.manifest(manifestText(base.assets, "[{\"id\":\"a\"}]", "[]")); },
       "a",
       0,
       {kBankInstrumentUnknown, "bank demo has no instrument or kit \"a\" (known: a)"}},
      {"instrument document escapes",
       [&](const PackFixture& p) {
         // A document path that climbs out counts as no document at all, hence the same error as
         // for a bank whose entries have none.
         p.manifest(manifestText(base.assets, "[{\"id\":\"a\",\"document\":\"../a.json\"}]", "[]"));
       },
       "",
       0,
       {kBankMalformed, "bank.json names no readable instrument/kit document"}},
      {"instrument document linked outside",
       [&](const PackFixture& p) {
         // The document itself is valid, so the refusal can come only from where the link leads.
         p.folder().write("outside.json", instrumentText(base.zonesA));
         // The link takes the name of the existing document, and create_symlink fails when that
         // name is already taken.
         fs::remove(p.root() + "/inst/a.json");
         fs::create_symlink(p.folder().path() + "/outside.json", p.root() + "/inst/a.json");
       },
       "",
       0,
       {kBankMalformed, "bank.json names no readable instrument/kit document"}},
      {"instrument document missing",
       [](const PackFixture& p) { fs::remove(p.root() + "/inst/a.json"); },
       "",
       0,
       {kBankMissing, "instrument document missing: inst/a.json"}},
      {"instrument document an array",
       [](const PackFixture& p) { p.write("inst/a.json", std::string("[]")); },
       "",
       0,
       {kBankMalformed, "instrument document is not a JSON object"}},
      {"instrument document format",
       [](const PackFixture& p) { p.write("inst/a.json", std::string("{\"format\":\"lirex-sound-pack/v1\"}")); },
       "",
       0,
       {kBankMalformed, "instrument document format is \"lirex-sound-pack/v1\", expected lirex-sampler-instrument/v1"}},
      {"no zones",
       [](const PackFixture& p) { p.write("inst/a.json", instrumentText("[]")); },
       "",
       0,
       {kBankMalformed, "instrument document declares no zones"}},
      {"zones an object",
       [](const PackFixture& p) { p.write("inst/a.json", instrumentText("{}")); },
       "",
       0,
       {kBankMalformed, "instrument document declares no zones"}},
      {"zone on an undeclared asset",
       [](const PackFixture& p) { p.write("inst/a.json", instrumentText("[{\"id\":\"z\",\"assetId\":\"q\"}]")); },
       "",
       0,
       {kBankMalformed, "zone \"z\" names asset \"q\" which the assetTable does not declare"}},
      {"zone without asset",
       [](const PackFixture& p) { p.write("inst/a.json", instrumentText("[{\"assetId\":1}]")); },
       "",
       0,
       {kBankMalformed, "zone \"\" names asset \"\" which the assetTable does not declare"}},
      {"zone on an asset that is no WAV",
       [](const PackFixture& p) {
         // The same bytes load without complaint in the row where spare is unused. Here the second
         // zone needs the audio, so the file is decoded and refused.
         p.write("samples/spare.wav", std::string("not audio"));
         p.write("inst/a.json", instrumentText("[{\"assetId\":\"a\"},{\"assetId\":\"spare\"}]"));
       },
       "",
       0,
       {kBankUnsupportedCodec, "asset \"spare\": not a RIFF/WAVE file"}},
      {"zone on an 8-bit asset",
       [](const PackFixture& p) {
         // A well-formed WAV with 8-bit PCM samples: it passes the RIFF check and is refused for
         // its sample format, and the text names format tag and bits.
         p.write("samples/spare.wav",
                 testing::riffWave({testing::fmtChunk(1, 1, 48000, 8), testing::dataChunk(Bytes(60, 1))}));
         p.write("inst/a.json", instrumentText("[{\"assetId\":\"spare\"}]"));
       },
       "",
       0,
       {kBankUnsupportedCodec, "asset \"spare\": unsupported WAV format tag 1 / 8-bit"}},
      {"pool beyond the arena",
       [](const PackFixture&) {},
       "",
       1000,
       {kBankTooLarge, "bank needs 1001 arena frames, the kernel published 1000"}},
      {"pool filling the arena", [](const PackFixture&) {}, "", 1001, {kBankOk, ""}},
      {"zones that are no objects",
       [](const PackFixture& p) { p.write("inst/a.json", instrumentText("[1,\"z\",null]")); },
       "",
       0,
       {kBankMalformed, "bank staged no zones or no samples"}},
      {"bank.json linked outside",
       [](const PackFixture& p) {
         // The copy must be taken before the manifest is removed. Its contents are valid, and the
         // link leading outside is reported like a file that cannot be read, not as an escaping
         // path.
         p.folder().write("outside.json", p.folder().read("pack/bank.json"));
         fs::remove(p.root() + "/bank.json");
         fs::create_symlink(p.folder().path() + "/outside.json", p.root() + "/bank.json");
       },
       "",
       0,
       {kBankMissing, "cannot read PACK/bank.json"}},
  };
  for (const auto& c : cases) {
    // A new folder for each row, so that removed files and links do not carry over into the next
    // one.
    const PackFixture pack;
    base.writeTo(pack);
    c.change(pack);
    // The row is const, so the root folder is filled into a copy.
    Expect expected = c.expected;
    const size_t marker = expected.error.find("PACK");
    if (marker != std::string::npos) expected.error.replace(marker, 4, pack.root());
    expectLoad(pack, c.request, c.arena, expected, c.name);
  }
}

// Assets larger than the loader reads are refused by their size, before a
// byte of them is read (the files are sparse).
TEST(RuntimeBankLoader, RefusesOversizedFilesUnread) {
  // The pack is damaged three times in turn: an asset, the instrument document and the manifest.
  // Each is one byte over its limit and the others are valid again, so the expected text can come
  // from one file only.
  const BasePack base;
  const PackFixture pack;
  base.writeTo(pack);
  // Lengthens the file to 2147483649 bytes, one past the limit, without storing them. The shift is
  // done in off_t because 2 << 30 does not fit a 32-bit int.
  ASSERT_EQ(::truncate((pack.root() + "/samples/spare.wav").c_str(), (off_t{2} << 30) + 1), 0);
  expectLoad(pack, "", 0, {kBankTooLarge, "asset \"spare\" brings the bank's assets past 2147483648 bytes"},
             "oversized asset");

  // Brings spare back to its small size; otherwise two files would be too large and the result
  // would depend on which is checked first.
  base.writeTo(pack);
  // The shift binds tighter than the |, so this is 16777216 + 1 = 16777217 bytes, one over the
  // limit for a document.
  ASSERT_EQ(::truncate((pack.root() + "/inst/a.json").c_str(), off_t{16} << 20 | 1), 0);
  expectLoad(pack, "", 0, {kBankTooLarge, "instrument document inst/a.json is larger than 16777216 bytes"},
             "oversized instrument document");

  base.writeTo(pack);
  ASSERT_EQ(::truncate((pack.root() + "/bank.json").c_str(), off_t{16} << 20 | 1), 0);
  expectLoad(pack, "", 0, {kBankTooLarge, "bank.json is larger than 16777216 bytes"}, "oversized manifest");
}

// Checks a successful load in detail: identity, the list of choices, the sample pool and the
// zones' places in it. The zones name b before a, the reverse of the assetTable, so the pool's
// order shows that placing follows first use by a zone and not the table.
TEST(RuntimeBankLoader, StagesTheBank) {
  const BasePack base;
  const PackFixture pack;
  base.writeTo(pack);
  // Zones share asset "b", which is placed once, after "a" (first use).
  pack.write("inst/a.json", instrumentText("[{\"id\":\"z1\",\"assetId\":\"b\"},{\"id\":\"z2\",\"assetId\":\"a\"},"
                                           "{\"id\":\"z3\",\"assetId\":\"b\",\"startFrame\":1}]"));
  const RuntimeBankLoad load = loadRuntimeBank(pack.root(), 0, "");
  ASSERT_EQ(load.outcome, kBankOk) << load.error;
  const StagedBank& bank = load.bank;
  EXPECT_EQ(bank.id, "demo");
  EXPECT_EQ(bank.version, "1.2");
  EXPECT_EQ(bank.name, "Demo Pack");
  // The digest covers the manifest file exactly as stored, so any change to its bytes, even white
  // space, gives another value.
  EXPECT_EQ(bank.sha256, testing::digestOf(pack.folder().read("pack/bank.json")));
  EXPECT_EQ(bank.instrumentId, "a");
  EXPECT_EQ(bank.instrumentName, "Alpha");
  EXPECT_EQ(bank.instrumentList, "instruments");
  // Instruments come first, then kits, and entries that were not selected are listed too.
  ASSERT_EQ(bank.positionings.size(), 3u);
  EXPECT_EQ(bank.positionings[1].id, "b");
  EXPECT_EQ(bank.positionings[1].name, "");
  EXPECT_EQ(bank.positionings[2].id, "k");
  EXPECT_EQ(bank.positionings[2].list, "kits");

  // 401 + 600 frames: b is stored once although two zones use it, and spare, which no zone of this
  // instrument names, takes no room.
  ASSERT_EQ(bank.samples.size(), 1001u);
  EXPECT_EQ(bank.samples[400], 400 * kStep);  // b's frame 400
  EXPECT_EQ(bank.samples[401], 0.0f);         // a's first frame
  // Asset a starts at 401, so its last frame, 599, lies at index 1000. The generated WAVs hold the
  // frame number as the sample value, which makes a shift by one visible.
  EXPECT_EQ(bank.samples[1000], 599 * kStep);
  ASSERT_EQ(bank.zones.size(), 3u);
  EXPECT_EQ(bank.zones[0].assetStart, 0u);
  EXPECT_EQ(bank.zones[0].assetFrames, 401u);
  EXPECT_EQ(bank.zones[1].assetStart, 401u);
  EXPECT_EQ(bank.zones[1].assetFrames, 600u);
  // z3 points at the same stretch of the pool as z1; its startFrame changes start and leaves
  // assetStart alone.
  EXPECT_EQ(bank.zones[2].assetStart, 0u);
  EXPECT_EQ(bank.zones[2].start, 1u);
  // Assets keep their own rates side by side in the pool. b still has its 401 frames at 44100, so
  // nothing was resampled to a common rate.
  EXPECT_EQ(bank.zones[0].sampleRate, 44100.0);
  EXPECT_EQ(bank.zones[1].sampleRate, 48000.0);
  EXPECT_EQ(bank.sampleRate, 44100.0);  // the first zone's asset
}

// An empty request takes the first entry with a document, instruments before kits; a named request
// must match an id in either list. A list that is not an array, such as {}, counts as empty, and
// entries that are not objects are skipped.
TEST(RuntimeBankLoader, SelectsTheInstrumentOrKit) {
  const BasePack base;
  const PackFixture pack;
  base.writeTo(pack);
  const struct {
    std::string instruments;
    std::string kits;
    std::string request;
    const char* id;
    const char* list;
  } cases[] = {
      {base.instruments, base.kits, "", "a", "instruments"},
      {base.instruments, base.kits, "b", "b", "instruments"},
      {base.instruments, base.kits, "k", "k", "kits"},
      // An entry without a document is passed over, also when it matches.
      {"[{\"id\":\"a\"},{\"id\":\"b\",\"document\":\"inst/b.json\"}]", base.kits, "", "b", "instruments"},
      {"[{\"id\":\"k\"}]", base.kits, "k", "k", "kits"},
      // An entry without an id is no positioning but can be the first one.
      {"[5,{\"document\":\"inst/b.json\"}]", base.kits, "", "", "instruments"},
      {"{}", base.kits, "", "k", "kits"},
  };
  for (const auto& c : cases) {
    // One pack serves all rows: the rows differ in the manifest alone, and the documents it can
    // name stay in place.
    pack.manifest(manifestText(base.assets, c.instruments, c.kits));
    const RuntimeBankLoad load = loadRuntimeBank(pack.root(), 0, c.request);
    ASSERT_EQ(load.outcome, kBankOk) << c.instruments << " " << c.request << ": " << load.error;
    EXPECT_EQ(load.bank.instrumentId, c.id) << c.instruments << " " << c.request;
    // The list is checked beside the id because the same id may stand in both: in the row where an
    // instrument k has no document, the kit k must win.
    EXPECT_EQ(load.bank.instrumentList, c.list) << c.instruments << " " << c.request;
  }
}

// Presets are optional extras: one that cannot be used is dropped and the bank still loads. Of the
// eleven entries here two remain, in the order of the manifest.
TEST(RuntimeBankLoader, KeepsPresetsThatYieldValues) {
  const BasePack base;
  const PackFixture pack;
  base.writeTo(pack);
  // Only finite numbers are kept, so the string, the null and 1e999, which overflows to infinity,
  // are dropped, leaving a and z.b. The keys are written out of order to show that the result is
  // sorted by name.
  pack.write("presets/warm.json", std::string("{\"params\":{\"z.b\":2,\"a\":0.5,\"s\":\"x\",\"n\":null,\"i\":1e999}}"));
  // Its one parameter is a string, so no value is left and the whole preset is dropped.
  pack.write("presets/empty.json", std::string("{\"params\":{\"s\":\"x\"}}"));
  pack.write("presets/flat.json", std::string("{\"params\":[1]}"));
  pack.write("presets/broken.json", std::string("{\"params\":"));
  // Would yield a value if it were read, so the entry "link" is dropped for leading outside the
  // pack and for no other reason.
  pack.folder().write("outside.json", std::string("{\"params\":{\"a\":1}}"));
  std::filesystem::create_symlink(pack.folder().path() + "/outside.json", pack.root() + "/presets/link.json");
  // The entry "up" names a file that does lie in the pack, yet is dropped because its path
  // contains "..". The leading "./" of "plain" is accepted, as it is for assets.
  const std::string presets =
      "[{\"id\":\"warm\",\"name\":\"Warm\",\"instrument\":\"a\",\"document\":\"presets/warm.json\"},"
      "{\"id\":\"plain\",\"document\":\"./presets/warm.json\"},"
      "{\"id\":\"\",\"document\":\"presets/warm.json\"},{\"id\":\"none\"},"
      "{\"id\":\"gone\",\"document\":\"presets/gone.json\"},{\"id\":\"up\",\"document\":\"../pack/presets/warm.json\"},"
      "{\"id\":\"link\",\"document\":\"presets/link.json\"},{\"id\":\"empty\",\"document\":\"presets/empty.json\"},"
      "{\"id\":\"flat\",\"document\":\"presets/flat.json\"},{\"id\":\"broken\",\"document\":\"presets/"
      "broken.json\"},7]";
  pack.manifest(manifestText(base.assets, base.instruments, base.kits, presets));
  const RuntimeBankLoad load = loadRuntimeBank(pack.root(), 0, "");
  ASSERT_EQ(load.outcome, kBankOk) << load.error;
  ASSERT_EQ(load.bank.presets.size(), 2u);
  const StagedPreset& warm = load.bank.presets[0];
  EXPECT_EQ(warm.id, "warm");
  EXPECT_EQ(warm.name, "Warm");
  EXPECT_EQ(warm.instrument, "a");
  // Compared as an ordered list, so both the values and the sorting by name are checked.
  const std::vector<std::pair<std::string, double>> values{{"a", 0.5}, {"z.b", 2.0}};
  EXPECT_EQ(warm.params, values);
  EXPECT_EQ(load.bank.presets[1].id, "plain");
  EXPECT_EQ(load.bank.presets[1].name, "plain");  // an empty name is the id
  EXPECT_EQ(load.bank.presets[1].instrument, "");
}

// Every field of a staged zone, for whole-zone comparisons.
std::string describe(const StagedZone& z) {
  std::ostringstream out;
  out << "id=" << z.id << " asset=" << z.assetStart << "+" << z.assetFrames << " declaredLoop=" << z.declaredLoopStart
      << ".." << z.declaredLoopEnd << "/" << z.declaredCrossfade << " span=" << z.start << "+" << z.frames
      << " rate=" << z.sampleRate << " keys=" << z.lowKey << "-" << z.highKey << "@" << z.rootKey
      << " track=" << z.keyTracking << " vel=" << z.lowVelocity << "-" << z.highVelocity << " gain=" << z.gain
      << " pan=" << z.pan << " fine=" << z.fineTuneCents << " rr=" << z.roundRobinGroup << " choke=" << z.chokeGroup
      << " trigger=" << z.trigger << " loop=" << z.loopEnabled << ":" << z.loopStart << ".." << z.loopEnd << "/"
      << z.loopCrossfadeFrames << " env=" << z.attackSeconds << "," << z.releaseSeconds << " reverse=" << z.reverse
      << " filter=" << z.filterCutoffHz << "," << z.filterResonance;
  return out.str();
}

// Each row adds members to a single zone on a 100-frame asset and says how the staged zone departs
// from the default one. Frames and groups are cut to integers (10.9 gives 10), keys and velocities
// are rounded and held within 0 to 127 (59.5 gives 60, 200 gives 127). Unusable starts and ends
// are ignored: with start 10, end 50 leaves 40 frames, but end 10 leaves the 90 up to the asset's
// end.
TEST(RuntimeBankLoader, StagesZoneFields) {
  const struct {
    const char* members;  // besides "assetId":"a" (100 frames at pool index 0)
    // Alters a zone already holding the defaults, so an empty function means that the members had
    // no effect.
    std::function<void(StagedZone&)> expect;
  } cases[] = {
      {"", [](StagedZone&) {}},
      {"\"startFrame\":10", [](StagedZone& z) { z.start = 10, z.frames = 90; }},
      {"\"startFrame\":10.9", [](StagedZone& z) { z.start = 10, z.frames = 90; }},
      {"\"startFrame\":100", [](StagedZone&) {}},  // at the asset's end: ignored
      {"\"startFrame\":1e300", [](StagedZone&) {}},
      {"\"startFrame\":-5", [](StagedZone&) {}},
      {"\"startFrame\":null,\"endFrame\":null", [](StagedZone&) {}},
      {"\"startFrame\":\"10\",\"endFrame\":\"x\"", [](StagedZone&) {}},  // non-numbers count as 0
      {"\"startFrame\":10,\"endFrame\":50", [](StagedZone& z) { z.start = 10, z.frames = 40; }},
      {"\"startFrame\":10,\"endFrame\":10", [](StagedZone& z) { z.start = 10, z.frames = 90; }},
      {"\"startFrame\":10,\"endFrame\":1e300", [](StagedZone& z) { z.start = 10, z.frames = 90; }},
      {"\"endFrame\":0", [](StagedZone&) {}},
      {"\"loopMode\":\"forward\",\"loopStartFrame\":20,\"loopEndFrame\":60,\"startFrame\":10",
       [](StagedZone& z) {
         // The declared loop keeps the document's frame numbers, counted from the asset's start.
         z.start = 10, z.frames = 90, z.declaredLoopStart = 20, z.declaredLoopEnd = 60, z.declaredCrossfade = 0;
         // The playing loop counts from the zone's start: with start 10, frames 20 to 60 become 10
         // to 50.
         z.loopEnabled = 1, z.loopStart = 10, z.loopEnd = 50;
       }},
      {"\"loopMode\":\"forward\",\"loopStartFrame\":0,\"loopEndFrame\":100,\"loopCrossfadeFrames\":100",
       [](StagedZone& z) {
         z.declaredLoopStart = 0, z.declaredLoopEnd = 100, z.declaredCrossfade = 100;
         // A crossfade as long as the loop, 100 frames of 100, is still accepted.
         z.loopEnabled = 1, z.loopStart = 0, z.loopEnd = 100, z.loopCrossfadeFrames = 100;
       }},
      {"\"loopMode\":\"forward\",\"loopStartFrame\":0,\"loopEndFrame\":40,\"loopCrossfadeFrames\":41",
       [](StagedZone& z) {
         z.declaredLoopStart = 0, z.declaredLoopEnd = 40, z.declaredCrossfade = 41;
         // 41 crossfade frames do not fit a loop of 40. The crossfade is left at its default
         // instead of being shortened, the loop stays enabled, and the declared value still reads
         // 41.
         z.loopEnabled = 1, z.loopStart = 0, z.loopEnd = 40;
       }},
      // Beyond the zone's end, or before its start: declared, not enabled.
      {"\"loopMode\":\"forward\",\"loopStartFrame\":10,\"loopEndFrame\":80,\"endFrame\":50",
       [](StagedZone& z) { z.frames = 50, z.declaredLoopStart = 10, z.declaredLoopEnd = 80; }},
      {"\"loopMode\":\"forward\",\"loopStartFrame\":5,\"loopEndFrame\":50,\"startFrame\":10",
       [](StagedZone& z) { z.start = 10, z.frames = 90, z.declaredLoopStart = 5, z.declaredLoopEnd = 50; }},
      {"\"loopMode\":\"forward\",\"loopStartFrame\":30,\"loopEndFrame\":30",
       [](StagedZone& z) { z.declaredLoopStart = 30, z.declaredLoopEnd = 30; }},
      {"\"loopMode\":\"forward\",\"loopStartFrame\":-3,\"loopEndFrame\":1e300",
       [](StagedZone& z) { z.declaredLoopStart = 0, z.declaredLoopEnd = 0xFFFFFFFFu; }},
      {"\"loopMode\":\"forward\",\"loopStartFrame\":20,\"loopEndFrame\":null", [](StagedZone&) {}},
      {"\"loopMode\":\"forward\",\"loopStartFrame\":20", [](StagedZone&) {}},
      {"\"loopMode\":\"pingpong\",\"loopStartFrame\":20,\"loopEndFrame\":60", [](StagedZone&) {}},
      {"\"lowKey\":-3,\"highKey\":200,\"rootKey\":59.5",
       [](StagedZone& z) { z.lowKey = 0, z.highKey = 127, z.rootKey = 60; }},
      {"\"lowKey\":0.49,\"highKey\":127,\"rootKey\":\"61\"", [](StagedZone& z) { z.lowKey = 0, z.highKey = 127; }},
      {"\"lowVelocity\":126.6,\"highVelocity\":127.2",
       [](StagedZone& z) { z.lowVelocity = 127, z.highVelocity = 127; }},
      {"\"roundRobinGroup\":3.9,\"chokeGroup\":-1", [](StagedZone& z) { z.roundRobinGroup = 3; }},
      {"\"roundRobinGroup\":1e20,\"chokeGroup\":7",
       [](StagedZone& z) { z.roundRobinGroup = 0xFFFFFFFFu, z.chokeGroup = 7; }},
      {"\"trigger\":\"release\"", [](StagedZone& z) { z.trigger = 1; }},
      {"\"trigger\":\"legato\"", [](StagedZone& z) { z.trigger = 2; }},
      {"\"trigger\":\"Release\"", [](StagedZone&) {}},
      {"\"keyTracking\":false,\"reverse\":true", [](StagedZone& z) { z.keyTracking = 0, z.reverse = 1; }},
      {"\"keyTracking\":0,\"reverse\":1", [](StagedZone&) {}},  // not booleans: the defaults
      {"\"id\":\"pad\",\"gain\":0.25,\"pan\":-0.5,\"fineTuneCents\":-12.5,\"attackSeconds\":0.2,"
       "\"releaseSeconds\":1.5,\"filterCutoffHz\":800,\"filterResonance\":0.7",
       [](StagedZone& z) {
         // These values lie within range and are passed on unchanged, including the signs of pan
         // and tuning.
         z.id = "pad", z.gain = 0.25, z.pan = -0.5, z.fineTuneCents = -12.5, z.attackSeconds = 0.2;
         z.releaseSeconds = 1.5, z.filterCutoffHz = 800, z.filterResonance = 0.7;
       }},
  };
  // The asset and manifest are written once; the loop rewrites nothing but i.json.
  const PackFixture pack;
  // 32000 is used by no other asset in these tests, and the zone must report it as its own rate.
  pack.write("samples/a.wav", mono16Wav(100, 32000));
  pack.manifest(
      manifestText("[" + assetEntry("a", "samples/a.wav") + "]", "[{\"id\":\"i\",\"document\":\"i.json\"}]", "[]"));
  for (const auto& c : cases) {
    const std::string members = std::string(c.members);
    // The comma is added only when members follow, because the JSON reader refuses a trailing
    // comma and the row without members would fail to load.
    pack.write("i.json", instrumentText("[{\"assetId\":\"a\"" + (members.empty() ? "" : "," + members) + "}]"));
    const RuntimeBankLoad load = loadRuntimeBank(pack.root(), 0, "");
    ASSERT_EQ(load.outcome, kBankOk) << c.members << ": " << load.error;
    // Stops here when the count is wrong, since the comparison below reads zones[0].
    ASSERT_EQ(load.bank.zones.size(), 1u) << c.members;
    // Starts from StagedZone's own defaults and adds what the asset gives: its length, a span over
    // the whole of it and its rate. The row's function runs last because it may override these.
    StagedZone expected;
    expected.assetFrames = 100;
    expected.frames = 100;
    expected.sampleRate = 32000;
    c.expect(expected);
    EXPECT_EQ(describe(load.bank.zones[0]), describe(expected)) << c.members;
  }
}

}  // namespace
}  // namespace lirex
