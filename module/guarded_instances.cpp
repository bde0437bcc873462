/*
 * Puts an exception barrier between the host and the plug-in's two objects. The create functions,
 * which the factory registers, build a LirexProcessor or LirexController in the form of a final
 * subclass whose overrides call the base method through guardHostCall with a fallback result. A
 * template supplies the overrides common to both, and each subclass adds those of its own
 * interfaces. The wrappers hold no data, so state, call order and threading stay matters of the
 * base classes. To guard a further host-facing method, add an override for it here.
 */
#include "module/guarded_instances.h"

#include "module/host_call_guard.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace lirex {

namespace {

// What a call that threw returns.
constexpr tresult kThrew = kInternalError;

// Each override calls the same method of Base inside the guard.
#define PENDULA_GUARDED(Base, onException, call) \
  return guardHostCall(onException, [&] { return Base::call; })

// IPluginBase and IConnectionPoint, which the processor and the controller
// both take from the SDK's ComponentBase.
template <typename Base>
class GuardedComponentBase : public Base {
 public:
  tresult PLUGIN_API initialize(FUnknown* context) SMTG_OVERRIDE {
    // The Base:: prefix makes this a non-virtual call; without it the override would call itself
    // without end. The macro contains the return statement, so the guard's result goes straight to
    // the host.
    PENDULA_GUARDED(Base, kThrew, initialize(context));
  }
  tresult PLUGIN_API terminate() SMTG_OVERRIDE { PENDULA_GUARDED(Base, kThrew, terminate()); }
  tresult PLUGIN_API connect(IConnectionPoint* other) SMTG_OVERRIDE { PENDULA_GUARDED(Base, kThrew, connect(other)); }
  tresult PLUGIN_API disconnect(IConnectionPoint* other) SMTG_OVERRIDE {
    PENDULA_GUARDED(Base, kThrew, disconnect(other));
  }
  // Messages come from the connected peer, so an exception let out here would unwind through the
  // sender's code.
  tresult PLUGIN_API notify(IMessage* message) SMTG_OVERRIDE { PENDULA_GUARDED(Base, kThrew, notify(message)); }
};

// Adds the overrides of the audio side. The fallback follows the return type: tresult methods give
// kThrew, while methods that return a number have no error code and give a zero of that type.
class GuardedProcessor final : public GuardedComponentBase<LirexProcessor> {
 public:
  // IComponent
  tresult PLUGIN_API getControllerClassId(TUID classId) SMTG_OVERRIDE {
    // classId is an array parameter and so arrives as a pointer: the base writes straight into the
    // host's buffer.
    PENDULA_GUARDED(LirexProcessor, kThrew, getControllerClassId(classId));
  }
  tresult PLUGIN_API setIoMode(IoMode mode) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexProcessor, kThrew, setIoMode(mode));
  }
  int32 PLUGIN_API getBusCount(MediaType type, BusDirection dir) SMTG_OVERRIDE {
    // With zero buses the host has no index left to pass to getBusInfo.
    PENDULA_GUARDED(LirexProcessor, int32{0}, getBusCount(type, dir));
  }
  tresult PLUGIN_API getBusInfo(MediaType type, BusDirection dir, int32 index, BusInfo& info) SMTG_OVERRIDE {
    // The lambda captures by reference, so the base fills the host's own info. The commas inside
    // the call's parentheses do not split the macro's arguments.
    PENDULA_GUARDED(LirexProcessor, kThrew, getBusInfo(type, dir, index, info));
  }
  tresult PLUGIN_API getRoutingInfo(RoutingInfo& inInfo, RoutingInfo& outInfo) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexProcessor, kThrew, getRoutingInfo(inInfo, outInfo));
  }
  tresult PLUGIN_API activateBus(MediaType type, BusDirection dir, int32 index, TBool state) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexProcessor, kThrew, activateBus(type, dir, index, state));
  }
  tresult PLUGIN_API setActive(TBool state) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexProcessor, kThrew, setActive(state));
  }
  tresult PLUGIN_API setState(IBStream* state) SMTG_OVERRIDE {
    // The fallback only reports the failure; undoing half-applied state after a throw is up to the
    // base class.
    PENDULA_GUARDED(LirexProcessor, kThrew, setState(state));
  }
  tresult PLUGIN_API getState(IBStream* state) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexProcessor, kThrew, getState(state));
  }
  // IAudioProcessor and IProcessContextRequirements
  tresult PLUGIN_API setBusArrangements(SpeakerArrangement* inputs, int32 numIns, SpeakerArrangement* outputs,
                                        int32 numOuts) SMTG_OVERRIDE {
    // A result other than kResultTrue tells the host that the arrangement was not accepted; it can
    // then ask getBusArrangement for the one in force.
    PENDULA_GUARDED(LirexProcessor, kThrew, setBusArrangements(inputs, numIns, outputs, numOuts));
  }
  tresult PLUGIN_API getBusArrangement(BusDirection dir, int32 index, SpeakerArrangement& arrangement) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexProcessor, kThrew, getBusArrangement(dir, index, arrangement));
  }
  tresult PLUGIN_API canProcessSampleSize(int32 symbolicSampleSize) SMTG_OVERRIDE {
    // kThrew differs from kResultTrue, so a throw reads as an unsupported sample size.
    PENDULA_GUARDED(LirexProcessor, kThrew, canProcessSampleSize(symbolicSampleSize));
  }
  uint32 PLUGIN_API getLatencySamples() SMTG_OVERRIDE {
    // Zero tells the host that there is no delay to compensate.
    PENDULA_GUARDED(LirexProcessor, uint32{0}, getLatencySamples());
  }
  tresult PLUGIN_API setupProcessing(ProcessSetup& setup) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexProcessor, kThrew, setupProcessing(setup));
  }
  tresult PLUGIN_API setProcessing(TBool state) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexProcessor, kThrew, setProcessing(state));
  }
  // Costs nothing on the audio thread until something throws.
  tresult PLUGIN_API process(ProcessData& data) SMTG_OVERRIDE {
    // data is captured by reference, so the base works on the host's buffers and events without a
    // copy.
    PENDULA_GUARDED(LirexProcessor, kThrew, process(data));
  }
  // Zero is the SDK's kNoTail: no sound is announced beyond the end of the input.
  uint32 PLUGIN_API getTailSamples() SMTG_OVERRIDE { PENDULA_GUARDED(LirexProcessor, uint32{0}, getTailSamples()); }
  uint32 PLUGIN_API getProcessContextRequirements() SMTG_OVERRIDE {
    // The result is a set of flag bits; zero asks for no process context fields.
    PENDULA_GUARDED(LirexProcessor, uint32{0}, getProcessContextRequirements());
  }
};

// Adds the overrides of the editing side on the same pattern, with a null view and the root unit
// as further fallbacks.
class GuardedController final : public GuardedComponentBase<LirexController> {
 public:
  // IEditController and IEditController2
  tresult PLUGIN_API setComponentState(IBStream* stream) SMTG_OVERRIDE {
    // This stream holds the processor's state, while setState below gets the controller's own; VST
    // 3 keeps the two apart.
    PENDULA_GUARDED(LirexController, kThrew, setComponentState(stream));
  }
  tresult PLUGIN_API setState(IBStream* stream) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, setState(stream));
  }
  tresult PLUGIN_API getState(IBStream* stream) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, getState(stream));
  }
  // A count of zero leaves the host no index to pass to getParameterInfo.
  int32 PLUGIN_API getParameterCount() SMTG_OVERRIDE { PENDULA_GUARDED(LirexController, int32{0}, getParameterCount()); }
  tresult PLUGIN_API getParameterInfo(int32 paramIndex, ParameterInfo& info) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, getParameterInfo(paramIndex, info));
  }
  tresult PLUGIN_API getParamStringByValue(ParamID id, ParamValue normalized, String128 string) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, getParamStringByValue(id, normalized, string));
  }
  tresult PLUGIN_API getParamValueByString(ParamID id, TChar* string, ParamValue& normalized) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, getParamValueByString(id, string, normalized));
  }
  ParamValue PLUGIN_API normalizedParamToPlain(ParamID id, ParamValue normalized) SMTG_OVERRIDE {
    // ParamValue is a plain double with no error value, so the host sees the fallback as an
    // ordinary zero.
    PENDULA_GUARDED(LirexController, ParamValue{0}, normalizedParamToPlain(id, normalized));
  }
  ParamValue PLUGIN_API plainParamToNormalized(ParamID id, ParamValue plain) SMTG_OVERRIDE {
    // Zero is the low end of the normalised range 0..1, so the fallback stays within it.
    PENDULA_GUARDED(LirexController, ParamValue{0}, plainParamToNormalized(id, plain));
  }
  ParamValue PLUGIN_API getParamNormalized(ParamID id) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, ParamValue{0}, getParamNormalized(id));
  }
  tresult PLUGIN_API setParamNormalized(ParamID id, ParamValue value) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, setParamNormalized(id, value));
  }
  tresult PLUGIN_API setComponentHandler(IComponentHandler* handler) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, setComponentHandler(handler));
  }
  IPlugView* PLUGIN_API createView(FIDString name) SMTG_OVERRIDE {
    // nullptr has a type of its own, so the cast gives the fallback the method's return type. A
    // null view tells the host that there is no editor to show.
    PENDULA_GUARDED(LirexController, static_cast<IPlugView*>(nullptr), createView(name));
  }
  tresult PLUGIN_API setKnobMode(KnobMode mode) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, setKnobMode(mode));
  }
  tresult PLUGIN_API openHelp(TBool onlyCheck) SMTG_OVERRIDE {
    // With onlyCheck true the host only asks whether help exists, and kThrew then reads as no.
    PENDULA_GUARDED(LirexController, kThrew, openHelp(onlyCheck));
  }
  tresult PLUGIN_API openAboutBox(TBool onlyCheck) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, openAboutBox(onlyCheck));
  }
  // IUnitInfo
  int32 PLUGIN_API getUnitCount() SMTG_OVERRIDE { PENDULA_GUARDED(LirexController, int32{0}, getUnitCount()); }
  tresult PLUGIN_API getUnitInfo(int32 unitIndex, UnitInfo& info) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, getUnitInfo(unitIndex, info));
  }
  int32 PLUGIN_API getProgramListCount() SMTG_OVERRIDE {
    // As with the parameters, a count of zero leaves no list index to ask about.
    PENDULA_GUARDED(LirexController, int32{0}, getProgramListCount());
  }
  tresult PLUGIN_API getProgramListInfo(int32 listIndex, ProgramListInfo& info) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, getProgramListInfo(listIndex, info));
  }
  tresult PLUGIN_API getProgramName(ProgramListID listId, int32 programIndex, String128 name) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, getProgramName(listId, programIndex, name));
  }
  tresult PLUGIN_API getProgramInfo(ProgramListID listId, int32 programIndex, Vst::CString attributeId,
                                    String128 attributeValue) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, getProgramInfo(listId, programIndex, attributeId, attributeValue));
  }
  tresult PLUGIN_API hasProgramPitchNames(ProgramListID listId, int32 programIndex) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, hasProgramPitchNames(listId, programIndex));
  }
  tresult PLUGIN_API getProgramPitchName(ProgramListID listId, int32 programIndex, int16 midiPitch,
                                         String128 name) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, getProgramPitchName(listId, programIndex, midiPitch, name));
  }
  // kRootUnitId names the unit that VST 3 takes as the root of the hierarchy, so the fallback is
  // still a valid id.
  UnitID PLUGIN_API getSelectedUnit() SMTG_OVERRIDE { PENDULA_GUARDED(LirexController, kRootUnitId, getSelectedUnit()); }
  tresult PLUGIN_API selectUnit(UnitID unitId) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, selectUnit(unitId));
  }
  tresult PLUGIN_API getUnitByBus(MediaType type, BusDirection dir, int32 busIndex, int32 channel,
                                  UnitID& unitId) SMTG_OVERRIDE {
    // unitId is an output and has a meaning only when the result is kResultTrue.
    PENDULA_GUARDED(LirexController, kThrew, getUnitByBus(type, dir, busIndex, channel, unitId));
  }
  tresult PLUGIN_API setUnitProgramData(int32 listOrUnitId, int32 programIndex, IBStream* data) SMTG_OVERRIDE {
    PENDULA_GUARDED(LirexController, kThrew, setUnitProgramData(listOrUnitId, programIndex, data));
  }
  // IMidiMapping
  tresult PLUGIN_API getMidiControllerAssignment(int32 busIndex, int16 channel, CtrlNumber midiControllerNumber,
                                                 ParamID& id) SMTG_OVERRIDE {
    // The host asks here which parameter a MIDI controller drives. A result other than kResultTrue
    // means no assignment, so id is not to be read after a throw.
    PENDULA_GUARDED(LirexController, kThrew,
                    getMidiControllerAssignment(busIndex, channel, midiControllerNumber, id));
  }
};

#undef PENDULA_GUARDED

}  // namespace

// An exception leaving a noexcept function ends the process, so both the allocation and the
// constructor run inside the guard; a throw from either gives null.
FUnknown* createGuardedProcessor(void* /*context*/) noexcept {
  // The wrapper reaches FUnknown through several interfaces, so a direct conversion would be
  // ambiguous; the cast to IAudioProcessor picks one path. The new object's first reference passes
  // to the caller.
  return guardHostCall(static_cast<FUnknown*>(nullptr),
                       [] { return static_cast<IAudioProcessor*>(new GuardedProcessor()); });
}

FUnknown* createGuardedController(void* /*context*/) noexcept {
  // Here IEditController is the chosen path to FUnknown; failure and ownership work as for the
  // processor.
  return guardHostCall(static_cast<FUnknown*>(nullptr),
                       [] { return static_cast<IEditController*>(new GuardedController()); });
}

}  // namespace lirex
