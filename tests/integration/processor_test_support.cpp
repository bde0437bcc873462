/*
 * Plays one note through a processor, block by block, and gathers its stereo output in one vector,
 * so that two renders can be compared sample for sample.
 */
#include "tests/integration/processor_test_support.h"

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace pendula::testing {

std::vector<float> renderPhrase(IAudioProcessor& processor, int32 blockFrames, int blocks,
                                IParameterChanges* firstBlockChanges) {
  constexpr int16 kPitch = 57;
  constexpr float kVelocity = 0.8f;
  hosting::ProcessBuffers buffers(2, blockFrames);
  hosting::EventList events;
  std::vector<float> left;
  std::vector<float> right;
  for (int block = 0; block < blocks; ++block) {
    events.clear();
    if (block == 0) events.addNoteOn(0, kPitch, kVelocity);
    // With 24 blocks of 256 frames this falls in block 12 at offset 128, which is frame 3200 of
    // 6144.
    if (block == blocks / 2) events.addNoteOff(blockFrames / 2, kPitch);
    processor.process(buffers.prepare(blockFrames, block == 0 ? firstBlockChanges : nullptr, &events));
    left.insert(left.end(), buffers.output(0), buffers.output(0) + blockFrames);
    right.insert(right.end(), buffers.output(1), buffers.output(1) + blockFrames);
  }
  left.insert(left.end(), right.begin(), right.end());
  return left;
}

}  // namespace pendula::testing
