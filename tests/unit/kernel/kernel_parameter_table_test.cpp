// The kernel keeps its own copy of the parameter defaults, by index, since it
// links nothing of the shell; this ties that copy to the catalogue.
#include "kernel/parameter_table.h"

#include "params/param_catalogue.h"

#include <gtest/gtest.h>

namespace pendula::kernel {
namespace {

static_assert(PARAMETER_COUNT == lirex::LIREX_PARAM_COUNT);

TEST(KernelParameterTable, MatchesTheCatalogueEntryByEntry) {
  for (int i = 0; i < PARAMETER_COUNT; ++i) {
    const lirex::lirex_param_desc& desc = lirex::LIREX_PARAMS[i];
    EXPECT_EQ(kParameterDefaults[i], desc.default_plain) << desc.path;
  }
}

}  // namespace
}  // namespace pendula::kernel
