/*
 * Turns a plug-in factory's own reports into a JSON5 text, built by appending to one string from
 * top to bottom. Members end in a comma even when last, which JSON5 allows and strict JSON does
 * not, so appendMember and appendFlag need not know whether more follows. Fixed-size character
 * fields go through boundedText before they are quoted.
 */
#include "tools/harness/module_info.h"

#include "json/json_writer.h"

#include <cstdio>
#include <cstring>
#include <string_view>

using namespace Steinberg;

namespace pendula::harness {

namespace {

// strnlen stops at capacity, so a field filled to its last byte without a terminator is not read
// past its end.
std::string boundedText(const char* text, size_t capacity) { return std::string(text, strnlen(text, capacity)); }

void appendMember(std::string& out, const char* indent, const char* name, std::string_view value) {
  out += indent;
  lirex::jsonAppendQuoted(out, name);
  out += ": ";
  lirex::jsonAppendQuoted(out, value);
  out += ",\n";
}

void appendFlag(std::string& out, const char* name, bool value) {
  out += "      ";
  lirex::jsonAppendQuoted(out, name);
  out += value ? ": true,\n" : ": false,\n";
}

}  // namespace

std::string classIdHex(const TUID cid) {
  std::string hex;
  char digits[3];
  for (int i = 0; i < 16; ++i) {
    // The cast prevents sign extension where char is signed: byte 0xA5 would otherwise print as
    // FFFFFFA5, be cut to fit digits and come out as FF.
    std::snprintf(digits, sizeof digits, "%02X", static_cast<unsigned char>(cid[i]));
    hex += digits;
  }
  return hex;
}

std::string describeModuleInfo(IPluginFactory* factory, const std::string& moduleName,
                               const std::string& moduleVersion) {
  std::string out = "{\n";
  appendMember(out, "  ", "Name", moduleName);
  appendMember(out, "  ", "Version", moduleVersion);

  PFactoryInfo info{};
  factory->getFactoryInfo(&info);
  out += "  \"Factory Info\": {\n";
  appendMember(out, "    ", "Vendor", boundedText(info.vendor, PFactoryInfo::kNameSize));
  appendMember(out, "    ", "URL", boundedText(info.url, PFactoryInfo::kURLSize));
  appendMember(out, "    ", "E-Mail", boundedText(info.email, PFactoryInfo::kEmailSize));
  out += "    \"Flags\": {\n";
  appendFlag(out, "Unicode", info.flags & PFactoryInfo::kUnicode);
  appendFlag(out, "Classes Discardable", info.flags & PFactoryInfo::kClassesDiscardable);
  appendFlag(out, "Component Non Discardable", info.flags & PFactoryInfo::kComponentNonDiscardable);
  out += "    },\n  },\n";
  out += "  \"Compatibility\": [],\n";
  out += "  \"Classes\": [\n";

  IPluginFactory2* factory2 = nullptr;
  // The extended records are used when the factory offers them; the pointer, null from the start,
  // picks the branch below for each class.
  factory->queryInterface(IPluginFactory2::iid, reinterpret_cast<void**>(&factory2));
  for (int32 i = 0; i < factory->countClasses(); ++i) {
    // Zeroed for each class, so with the basic record the fields it lacks come out as empty texts,
    // an empty sub-category list and zero flags.
    PClassInfo2 record{};
    if (factory2) {
      if (factory2->getClassInfo2(i, &record) != kResultOk) continue;
    } else {
      PClassInfo basic{};
      if (factory->getClassInfo(i, &basic) != kResultOk) continue;
      std::memcpy(record.cid, basic.cid, sizeof(TUID));
      record.cardinality = basic.cardinality;
      std::memcpy(record.category, basic.category, sizeof basic.category);
      std::memcpy(record.name, basic.name, sizeof basic.name);
    }
    out += "    {\n";
    appendMember(out, "      ", "CID", classIdHex(record.cid));
    appendMember(out, "      ", "Category", boundedText(record.category, PClassInfo::kCategorySize));
    appendMember(out, "      ", "Name", boundedText(record.name, PClassInfo::kNameSize));
    appendMember(out, "      ", "Vendor", boundedText(record.vendor, PClassInfo2::kVendorSize));
    appendMember(out, "      ", "Version", boundedText(record.version, PClassInfo2::kVersionSize));
    appendMember(out, "      ", "SDKVersion", boundedText(record.sdkVersion, PClassInfo2::kVersionSize));
    out += "      \"Sub Categories\": [";
    const std::string sub = boundedText(record.subCategories, PClassInfo2::kSubCategoriesSize);
    size_t start = 0;
    bool first = true;
    // Splits at each bar: "Fx|Delay" has size 8, gives bar 2 and then 8, and ends with start at 9.
    // An empty text gives [], and a trailing bar adds no empty entry.
    while (start < sub.size()) {
      size_t bar = sub.find('|', start);
      if (bar == std::string::npos) bar = sub.size();
      if (!first) out += ", ";
      lirex::jsonAppendQuoted(out, std::string_view(sub).substr(start, bar - start));
      first = false;
      start = bar + 1;
    }
    out += "],\n";
    out += "      \"Class Flags\": " + std::to_string(record.classFlags) + ",\n";
    out += "      \"Cardinality\": " + std::to_string(record.cardinality) + ",\n";
    out += "      \"Snapshots\": [],\n";
    out += "    },\n";
  }
  // Gives back the reference queryInterface added; the caller's factory is left alone.
  if (factory2) factory2->release();
  out += "  ],\n}\n";
  return out;
}

}  // namespace pendula::harness
