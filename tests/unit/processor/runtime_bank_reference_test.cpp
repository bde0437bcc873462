// The bank reference a saved state carries for a bank an engine holds. This
// instrument's engine holds none, so the processor never reaches it; an
// engine of the family that accepts banks does.
#include "processor/runtime_bank_reference.h"

#include "state/state_writer.h"

#include <gtest/gtest.h>

#include <string>

namespace lirex {
namespace {

StagedBank heldBank() {
  StagedBank bank;
  bank.id = "drums";
  bank.version = "1.2";
  bank.sha256 = std::string(64, 'a');
  bank.instrumentId = "kit";
  return bank;
}

TEST(RuntimeBankReference, NeedsAHeldBankAndASource) {
  const StagedBank bank = heldBank();
  EXPECT_FALSE(runtimeBankReference(nullptr, "user-folder", "/packs/drums", ""));
  EXPECT_FALSE(runtimeBankReference(&bank, "", "/packs/drums", ""));
}

TEST(RuntimeBankReference, IsWrittenWithTheHeldBanksFacts) {
  const StagedBank bank = heldBank();
  StateChunk document;
  document.bank = runtimeBankReference(&bank, "user-folder", "/packs/drums", "p1");
  const std::string text = writeStateJson(document);
  EXPECT_EQ(text.substr(text.find(",\"bank\"")),
            ",\"bank\":{\"version\":1,\"id\":\"drums\",\"bankVersion\":\"1.2\",\"sha256\":\"" + std::string(64, 'a') +
                "\",\"locator\":\"/packs/drums\",\"source\":\"user-folder\",\"instrument\":\"kit\","
                "\"presetId\":\"p1\"}}");

  // A text too long for its field is left out rather than cut.
  document.bank = runtimeBankReference(&bank, "user-folder", std::string(1024, 'l'), std::string(64, 'p'));
  ASSERT_TRUE(document.bank);
  EXPECT_FALSE(document.bank->locatorPresent());
  EXPECT_FALSE(document.bank->presetIdPresent());
  EXPECT_STREQ(document.bank->id, "drums");
}

}  // namespace
}  // namespace lirex
