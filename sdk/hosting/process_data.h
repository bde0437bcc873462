// Host-side process data for driving an IAudioProcessor: parameter change
// queues, an event list, and output/input buffers with their ProcessData.
// Everything is sized before a block is processed, so the plug-in's process
// call never makes these objects allocate.
#pragma once

#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstevents.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

#include <vector>

namespace pendula::hosting {

class ParamValueQueue : public Steinberg::Vst::IParamValueQueue {
 public:
  explicit ParamValueQueue(Steinberg::Vst::ParamID id);
  virtual ~ParamValueQueue();

  Steinberg::Vst::ParamID PLUGIN_API getParameterId() SMTG_OVERRIDE { return id; }
  Steinberg::int32 PLUGIN_API getPointCount() SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                         Steinberg::Vst::ParamValue& value) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) SMTG_OVERRIDE;

  DECLARE_FUNKNOWN_METHODS

 private:
  struct Point {
    Steinberg::int32 offset;
    Steinberg::Vst::ParamValue value;
  };
  Steinberg::Vst::ParamID id;
  std::vector<Point> points;
};

class ParameterChanges : public Steinberg::Vst::IParameterChanges {
 public:
  ParameterChanges();
  virtual ~ParameterChanges();

  // Convenience for hosts: adds one point to the queue of a parameter.
  void add(Steinberg::Vst::ParamID id, Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value);
  void clear();

  Steinberg::int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) SMTG_OVERRIDE;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) SMTG_OVERRIDE;

  DECLARE_FUNKNOWN_METHODS

 private:
  std::vector<ParamValueQueue*> queues;
};

class EventList : public Steinberg::Vst::IEventList {
 public:
  EventList();
  virtual ~EventList();

  void addNoteOn(Steinberg::int32 sampleOffset, Steinberg::int16 pitch, float velocity, Steinberg::int16 channel = 0);
  void addNoteOff(Steinberg::int32 sampleOffset, Steinberg::int16 pitch, Steinberg::int16 channel = 0);
  void clear() { events.clear(); }

  Steinberg::int32 PLUGIN_API getEventCount() SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API getEvent(Steinberg::int32 index, Steinberg::Vst::Event& e) SMTG_OVERRIDE;
  Steinberg::tresult PLUGIN_API addEvent(Steinberg::Vst::Event& e) SMTG_OVERRIDE;

  DECLARE_FUNKNOWN_METHODS

 private:
  std::vector<Steinberg::Vst::Event> events;
};

// Buffers of one output bus (and optionally one input bus) in 32-bit float,
// and the ProcessData pointing at them.
class ProcessBuffers {
 public:
  ProcessBuffers(Steinberg::int32 outputChannels, Steinberg::int32 maxFrames, Steinberg::int32 inputChannels = 0);

  // Prepares data for one block of the given length with the given queues
  // (either may be null).
  Steinberg::Vst::ProcessData& prepare(Steinberg::int32 frames, Steinberg::Vst::IParameterChanges* changes,
                                       Steinberg::Vst::IEventList* events);

  float* output(Steinberg::int32 channel) { return outputChannels[static_cast<size_t>(channel)].data(); }
  float* input(Steinberg::int32 channel) { return inputChannels[static_cast<size_t>(channel)].data(); }
  Steinberg::Vst::AudioBusBuffers& outputBus() { return outputBus_; }
  Steinberg::Vst::ProcessData& data() { return data_; }
  Steinberg::int32 maxFrames() const { return maxFrames_; }

 private:
  Steinberg::int32 maxFrames_;
  std::vector<std::vector<float>> outputChannels;
  std::vector<std::vector<float>> inputChannels;
  std::vector<float*> outputPointers;
  std::vector<float*> inputPointers;
  Steinberg::Vst::AudioBusBuffers outputBus_{};
  Steinberg::Vst::AudioBusBuffers inputBus_{};
  Steinberg::Vst::ProcessData data_{};
};

}  // namespace pendula::hosting
