// LirexParameter: a host-visible VST 3 parameter built from one catalogue
// descriptor. The conversions and texts are the catalogue's; everything else
// (value storage, flags, info) is the SDK's Parameter.
#pragma once

#include "params/param_catalogue.h"

#include "public.sdk/source/vst/vstparameters.h"

namespace lirex {

class LirexParameter : public Steinberg::Vst::Parameter {
 public:
  // The descriptor is a constant of the catalogue and outlives the parameter.
  explicit LirexParameter(const lirex_param_desc& desc);

  void toString(Steinberg::Vst::ParamValue valueNormalized, Steinberg::Vst::String128 string) const SMTG_OVERRIDE;
  bool fromString(const Steinberg::Vst::TChar* string,
                  Steinberg::Vst::ParamValue& valueNormalized) const SMTG_OVERRIDE;
  Steinberg::Vst::ParamValue toPlain(Steinberg::Vst::ParamValue valueNormalized) const SMTG_OVERRIDE;
  Steinberg::Vst::ParamValue toNormalized(Steinberg::Vst::ParamValue plainValue) const SMTG_OVERRIDE;

  const lirex_param_desc& descriptor() const { return desc; }

  OBJ_METHODS(LirexParameter, Parameter)

 private:
  const lirex_param_desc& desc;
};

}  // namespace lirex
