// Host-side implementations of the small VST 3 host objects a plug-in asks
// for: the host application (name, factory of messages and attribute lists),
// messages, and attribute lists. Debian's SDK copy ships its example host
// classes without the header they need, so test and tool hosts use these.
#pragma once

#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivsthostapplication.h"
#include "pluginterfaces/vst/ivstmessage.h"

#include <map>
#include <string>
#include <variant>
#include <vector>

namespace pendula::hosting {

class HostAttributeList : public Steinberg::Vst::IAttributeList {
 public:
  HostAttributeList();
  virtual ~HostAttributeList();

  Steinberg::tresult PLUGIN_API setInt(AttrID id, Steinberg::int64 value) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getInt(AttrID id, Steinberg::int64& value) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setFloat(AttrID id, double value) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getFloat(AttrID id, double& value) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setString(AttrID id, const Steinberg::Vst::TChar* string) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getString(AttrID id, Steinberg::Vst::TChar* string,
                                          Steinberg::uint32 sizeInBytes) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API setBinary(AttrID id, const void* data, Steinberg::uint32 sizeInBytes) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getBinary(AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) SMTG_OVERRIDE;

  DECLARE_FUNKNOWN_METHODS

 private:
  using Value = std::variant<Steinberg::int64, double, std::u16string, std::vector<unsigned char>>;
  std::map<std::string, Value> values;
};

class HostMessage : public Steinberg::Vst::IMessage {
 public:
  HostMessage();
  virtual ~HostMessage();

  Steinberg::FIDString PLUGIN_API getMessageID() SMTG_OVERRIDE;
  void PLUGIN_API setMessageID(Steinberg::FIDString id) SMTG_OVERRIDE;
  Steinberg::Vst::IAttributeList* PLUGIN_API getAttributes() SMTG_OVERRIDE;

  DECLARE_FUNKNOWN_METHODS

 private:
  std::string messageId;
  bool hasId = false;
  HostAttributeList* attributes;
};

class HostApplication : public Steinberg::Vst::IHostApplication {
 public:
  explicit HostApplication(std::u16string name = u"Pendula Host Harness");
  virtual ~HostApplication();

  // When set, getName fails, as in hosts that do not report a name.
  void setNameUnavailable(bool unavailable) { nameUnavailable = unavailable; }

  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) SMTG_OVERRIDE;

  DECLARE_FUNKNOWN_METHODS

 private:
  std::u16string hostName;
  bool nameUnavailable = false;
};

}  // namespace pendula::hosting
