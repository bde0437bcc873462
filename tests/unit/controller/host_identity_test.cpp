// Which host runs us: the validator classes by host name.
#include "controller/host_identity.h"
#include "sdk/hosting/host_objects.h"

#include <gtest/gtest.h>

namespace lirex {
namespace {

// The order of the rules matters: a name with both pluginval and validator gives 1, and
// clap-validator gives 2 rather than 4. The first letter may be a capital, but a name all in
// capitals is not recognised. Null counts as no match.
TEST(HostIdentity, ValidatorClassByName) {
  const struct {
    const char* name;
    uint8_t validator;
  } cases[] = {
      {"pluginval", 1},
      {"Pluginval 1.0", 1},
      {"auval", 3},
      {"clap-validator", 2},
      {"clap_validator", 2},
      {"VST3 Validator", 4},
      {"steinberg validator", 4},
      {"pluginval validator", 1},  // the first rule that matches
      {"lirex-probe", 5},
      {"Lirex Probe", 5},
      {"Bitwig Studio", 0},
      {"PLUGINVAL", 0},
      {"", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(validatorHostForName(c.name), c.validator) << c.name;
  EXPECT_EQ(validatorHostForName(nullptr), 0);
}

TEST(HostIdentity, CapturedFromTheHostContext) {
  pendula::hosting::HostApplication host(u"Steinberg Validator");
  HostFacts facts = emptyHostFacts();
  captureHostIdentity(&host, facts);
  EXPECT_STREQ(facts.hostName, "Steinberg Validator");
  EXPECT_EQ(facts.validatorHost, 4);

  // A host that cannot give its name leaves the name empty and the class at 0; capturing does not
  // fail.
  host.setNameUnavailable(true);
  HostFacts unnamed = emptyHostFacts();
  captureHostIdentity(&host, unnamed);
  EXPECT_STREQ(unnamed.hostName, "");
  EXPECT_EQ(unnamed.validatorHost, 0);
  // A null context must be tolerated and leave the name empty.
  captureHostIdentity(nullptr, unnamed);
  EXPECT_STREQ(unnamed.hostName, "");
}

}  // namespace
}  // namespace lirex
