/*
 * Builds what a host passes to a plug-in for one audio block. Parameter changes are grouped into
 * one queue per parameter, with the points of a queue sorted by sample offset, while note events
 * stay in the order they were added. ProcessBuffers owns the channel memory and reuses one
 * ProcessData that points at it. A caller fills the change and event lists, passes them to
 * prepare, hands the result to the processor, then clears the lists before the next block.
 */
#include "sdk/hosting/process_data.h"

#include <algorithm>

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::hosting {

namespace {
// Enough for any automation burst a test sends in one block without growing
// while the plug-in reads.
constexpr size_t kReservedPoints = 64;
constexpr size_t kReservedEvents = 512;
}  // namespace

// ------------------------------------------------------------- value queue

ParamValueQueue::ParamValueQueue(ParamID id) : id(id) {
  FUNKNOWN_CTOR
  points.reserve(kReservedPoints);
}
ParamValueQueue::~ParamValueQueue() { FUNKNOWN_DTOR }
IMPLEMENT_FUNKNOWN_METHODS(ParamValueQueue, IParamValueQueue, IParamValueQueue::iid)

int32 PLUGIN_API ParamValueQueue::getPointCount() { return static_cast<int32>(points.size()); }

tresult PLUGIN_API ParamValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value) {
  // An index out of range leaves both outputs untouched.
  if (index < 0 || index >= static_cast<int32>(points.size())) return kResultFalse;
  sampleOffset = points[static_cast<size_t>(index)].offset;
  value = points[static_cast<size_t>(index)].value;
  return kResultTrue;
}

// With points at offsets 0 and 64, adding offset 32 inserts between them and sets index to 1;
// adding offset 64 again only overwrites the value there. An insertion shifts the later points, so
// indices handed out earlier may no longer match.
tresult PLUGIN_API ParamValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index) {
  // Points stay ordered by offset; a point at an existing offset replaces it.
  auto it = std::lower_bound(points.begin(), points.end(), sampleOffset,
                             [](const Point& p, int32 offset) { return p.offset < offset; });
  if (it != points.end() && it->offset == sampleOffset) {
    it->value = value;
  } else {
    it = points.insert(it, Point{sampleOffset, value});
  }
  index = static_cast<int32>(it - points.begin());
  return kResultTrue;
}

// -------------------------------------------------------- parameter changes

ParameterChanges::ParameterChanges() { FUNKNOWN_CTOR }
ParameterChanges::~ParameterChanges() {
  clear();
  FUNKNOWN_DTOR
}
IMPLEMENT_FUNKNOWN_METHODS(ParameterChanges, IParameterChanges, IParameterChanges::iid)

void ParameterChanges::add(ParamID id, int32 sampleOffset, ParamValue value) {
  int32 index = 0;
  // The index first receives the queue's position and is then reused for the point's position;
  // neither is needed here.
  if (IParamValueQueue* queue = addParameterData(id, index)) queue->addPoint(sampleOffset, value, index);
}

void ParameterChanges::clear() {
  // Each queue holds the reference it was created with, and this gives it up. Pointers obtained
  // from getParameterData must not be used afterwards unless the holder added a reference.
  for (ParamValueQueue* queue : queues) queue->release();
  queues.clear();
}

int32 PLUGIN_API ParameterChanges::getParameterCount() { return static_cast<int32>(queues.size()); }

IParamValueQueue* PLUGIN_API ParameterChanges::getParameterData(int32 index) {
  if (index < 0 || index >= static_cast<int32>(queues.size())) return nullptr;
  return queues[static_cast<size_t>(index)];
}

IParamValueQueue* PLUGIN_API ParameterChanges::addParameterData(const ParamID& id, int32& index) {
  // A linear search keeps one queue per parameter: asking for a known id returns its existing
  // queue and position instead of adding a second.
  for (size_t i = 0; i < queues.size(); ++i) {
    if (queues[i]->getParameterId() == id) {
      index = static_cast<int32>(i);
      return queues[i];
    }
  }
  queues.push_back(new ParamValueQueue(id));
  index = static_cast<int32>(queues.size() - 1);
  return queues.back();
}

// --------------------------------------------------------------- event list

EventList::EventList() {
  FUNKNOWN_CTOR
  events.reserve(kReservedEvents);
}
EventList::~EventList() { FUNKNOWN_DTOR }
IMPLEMENT_FUNKNOWN_METHODS(EventList, IEventList, IEventList::iid)

void EventList::addNoteOn(int32 sampleOffset, int16 pitch, float velocity, int16 channel) {
  Event e{};
  e.type = Event::kNoteOnEvent;
  e.sampleOffset = sampleOffset;
  e.noteOn.pitch = pitch;
  e.noteOn.velocity = velocity;
  e.noteOn.channel = channel;
  // A note id of -1 means that no id is given, so the note is identified by channel and pitch.
  e.noteOn.noteId = -1;
  addEvent(e);
}

void EventList::addNoteOff(int32 sampleOffset, int16 pitch, int16 channel) {
  Event e{};
  e.type = Event::kNoteOffEvent;
  e.sampleOffset = sampleOffset;
  e.noteOff.pitch = pitch;
  e.noteOff.channel = channel;
  e.noteOff.noteId = -1;
  addEvent(e);
}

int32 PLUGIN_API EventList::getEventCount() { return static_cast<int32>(events.size()); }

tresult PLUGIN_API EventList::getEvent(int32 index, Event& e) {
  if (index < 0 || index >= static_cast<int32>(events.size())) return kResultFalse;
  e = events[static_cast<size_t>(index)];
  return kResultTrue;
}

tresult PLUGIN_API EventList::addEvent(Event& e) {
  // Events are appended without sorting by sampleOffset, so callers should add them in time order
  // if the reader relies on it.
  events.push_back(e);
  return kResultTrue;
}

// ------------------------------------------------------------------ buffers

ProcessBuffers::ProcessBuffers(int32 outputs, int32 maxFrames, int32 inputs) : maxFrames_(maxFrames) {
  outputChannels.assign(static_cast<size_t>(outputs), std::vector<float>(static_cast<size_t>(maxFrames), 0.0f));
  inputChannels.assign(static_cast<size_t>(inputs), std::vector<float>(static_cast<size_t>(maxFrames), 0.0f));
  // Pointers are collected only after the channel vectors have their final size. Later resizing
  // would leave them, and the bus structures built from them, pointing at freed memory.
  for (auto& channel : outputChannels) outputPointers.push_back(channel.data());
  for (auto& channel : inputChannels) inputPointers.push_back(channel.data());
  outputBus_.numChannels = outputs;
  outputBus_.channelBuffers32 = outputPointers.empty() ? nullptr : outputPointers.data();
  inputBus_.numChannels = inputs;
  inputBus_.channelBuffers32 = inputPointers.empty() ? nullptr : inputPointers.data();
}

// The block length must not exceed maxFrames, the size of each channel buffer. The returned
// reference is to a member, so the next call overwrites it. The queues are borrowed and have to
// outlive the process call.
ProcessData& ProcessBuffers::prepare(int32 frames, IParameterChanges* changes, IEventList* events) {
  // Starting from a fresh record drops whatever the previous block left in fields that are not set
  // below.
  data_ = ProcessData{};
  data_.processMode = kRealtime;
  data_.symbolicSampleSize = kSample32;
  data_.numSamples = frames;
  // With no input channels, the block reports no input bus at all rather than a bus of zero
  // channels.
  data_.numInputs = inputChannels.empty() ? 0 : 1;
  data_.inputs = inputChannels.empty() ? nullptr : &inputBus_;
  data_.numOutputs = 1;
  data_.outputs = &outputBus_;
  data_.inputParameterChanges = changes;
  data_.inputEvents = events;
  // The processor may have marked channels silent in the last block, and the bus structure is
  // reused, so the flags start at zero again.
  outputBus_.silenceFlags = 0;
  return data_;
}

}  // namespace pendula::hosting
