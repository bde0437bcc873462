// The module as a host scanning it sees it: the factory and its class records.
#include "tests/integration/bundle_environment.h"
#include "tools/harness/module_info.h"
#include "sdk/hosting/module_loader.h"

#include "pluginterfaces/base/ustring.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>

using namespace Steinberg;

namespace {

const unsigned char kProcessorCid[16] = {0x79, 0x16, 0x53, 0xE4, 0x7A, 0x16, 0x55, 0x77,
                                         0x7B, 0x16, 0x57, 0x0A, 0x7C, 0x16, 0x58, 0x9D};
const unsigned char kControllerCid[16] = {0x98, 0x89, 0x1D, 0x40, 0x99, 0x89, 0x1E, 0xD3,
                                          0x9A, 0x89, 0x20, 0x66, 0x9B, 0x89, 0x21, 0xF9};

class FactoryTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running, so the tests use module without a null
  // check.
  void SetUp() override {
    std::string error;
    module = pendula::hosting::LoadedModule::load(pendula::testing::bundlePath(), error);
    ASSERT_TRUE(module) << error;
  }
  std::unique_ptr<pendula::hosting::LoadedModule> module;
};

TEST_F(FactoryTest, SameFactoryEveryCallWithTwoClasses) {
  using GetFactory = IPluginFactory* (*)();
  auto getFactory = reinterpret_cast<GetFactory>(module->symbol("GetPluginFactory"));
  ASSERT_NE(getFactory, nullptr);
  IPluginFactory* again = getFactory();
  EXPECT_EQ(again, module->factory());
  // Gives back the reference that the direct call handed out; the pointer from module->factory()
  // belongs to the loaded module and is not released.
  again->release();
  EXPECT_EQ(module->factory()->countClasses(), 2);
}

TEST_F(FactoryTest, FactoryInfo) {
  PFactoryInfo info{};
  ASSERT_EQ(module->factory()->getFactoryInfo(&info), kResultOk);
  EXPECT_STREQ(info.vendor, "Lirex Music");
  EXPECT_EQ(info.flags, PFactoryInfo::kUnicode);
  // Compares the seven characters of the prefix only, so the address behind it may change freely.
  EXPECT_EQ(std::strncmp(info.email, "mailto:", 7), 0);
  EXPECT_GT(std::strlen(info.url), 0u);
}

// What the factory must report for one class. The position in kClasses is the class index passed
// to the factory, so the rows must keep the factory's order.
struct ClassExpectation {
  const unsigned char* cid;
  const char* category;
  const char* name;
  uint32 flags;
  const char* subCategories;
};

const ClassExpectation kClasses[2] = {
    {kProcessorCid, "Audio Module Class", "Pendula", 1, "Instrument|Synth"},
    {kControllerCid, "Component Controller Class", "Pendula Controller", 0, ""},
};

// Reads each class through all three interface versions, because a host may use any of them and
// the fields they share must agree.
TEST_F(FactoryTest, ClassRecordsThroughEveryFactoryVersion) {
  IPluginFactory* factory = module->factory();
  IPluginFactory2* factory2 = nullptr;
  IPluginFactory3* factory3 = nullptr;
  // Each successful query adds a reference, which the releases at the end of the test give back.
  ASSERT_EQ(factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2)), kResultOk);
  ASSERT_EQ(factory->queryInterface(IPluginFactory3::iid, reinterpret_cast<void**>(&factory3)), kResultOk);

  for (int32 i = 0; i < 2; ++i) {
    const ClassExpectation& expected = kClasses[i];
    PClassInfo info{};
    ASSERT_EQ(factory->getClassInfo(i, &info), kResultOk);
    EXPECT_EQ(std::memcmp(info.cid, expected.cid, 16), 0) << expected.name;
    EXPECT_EQ(info.cardinality, PClassInfo::kManyInstances);
    EXPECT_STREQ(info.category, expected.category);
    EXPECT_STREQ(info.name, expected.name);

    PClassInfo2 info2{};
    ASSERT_EQ(factory2->getClassInfo2(i, &info2), kResultOk);
    EXPECT_EQ(std::memcmp(info2.cid, expected.cid, 16), 0) << expected.name;
    // The same value as kManyInstances above, written out as a number.
    EXPECT_EQ(info2.cardinality, 0x7FFFFFFF);
    EXPECT_STREQ(info2.category, expected.category);
    EXPECT_STREQ(info2.name, expected.name);
    EXPECT_EQ(info2.classFlags, expected.flags);
    EXPECT_STREQ(info2.subCategories, expected.subCategories);
    EXPECT_STREQ(info2.vendor, "");
    EXPECT_STREQ(info2.version, "0.0.0");
    EXPECT_STREQ(info2.sdkVersion, "VST 3.8.1");

    PClassInfoW infoW{};
    ASSERT_EQ(factory3->getClassInfoUnicode(i, &infoW), kResultOk);
    EXPECT_EQ(std::memcmp(infoW.cid, expected.cid, 16), 0);
    // The wide record holds UTF-16, so the name is narrowed into a zeroed buffer before the string
    // comparison.
    char name[64] = {};
    UString(infoW.name, PClassInfo::kNameSize).toAscii(name, sizeof name);
    EXPECT_STREQ(name, expected.name);
  }
  // Index 2 is the first one past the two classes.
  PClassInfo none{};
  EXPECT_NE(factory->getClassInfo(2, &none), kResultOk);
  factory2->release();
  factory3->release();
}

TEST_F(FactoryTest, UnknownClassIsNotCreated) {
  const TUID unknown = {};
  // Starts as a non-null dummy, so the null check below proves that createInstance cleared the
  // pointer and did not merely leave it alone.
  void* object = reinterpret_cast<void*>(1);
  EXPECT_NE(module->factory()->createInstance(unknown, FUnknown::iid, &object), kResultOk);
  EXPECT_EQ(object, nullptr);
}

TEST_F(FactoryTest, ModuleInfoMatchesTheFactory) {
  std::ifstream file(pendula::testing::bundlePath() + "/Contents/Resources/moduleinfo.json", std::ios::binary);
  ASSERT_TRUE(file);
  std::stringstream text;
  text << file.rdbuf();
  // Compares the whole text byte for byte, so even a change of spacing in either the bundled file
  // or describeModuleInfo fails here.
  EXPECT_EQ(text.str(), pendula::harness::describeModuleInfo(module->factory(), "Pendula", "0.0.0"));
  // Both sides above could be wrong in the same way; these two fixed pieces pin real content. The
  // CID is kProcessorCid in order as upper-case hex, starting 79, 16, 53, E4.
  EXPECT_NE(text.str().find("\"CID\": \"791653E47A1655777B16570A7C16589D\""), std::string::npos);
  EXPECT_NE(text.str().find("\"Sub Categories\": [\"Instrument\", \"Synth\"]"), std::string::npos);
}

}  // namespace
