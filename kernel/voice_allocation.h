// Which voice a note takes, and starting and releasing it. A note already
// held (sounding or releasing) restarts its own voice; otherwise the lowest
// free voice; otherwise the voice whose last note-on is oldest is stolen,
// whatever its stage.
#pragma once

#include "kernel/pendula_voice.h"

namespace pendula::kernel {

// Starts note `note` (0..127, whole) at `velocity` (0..1, quantised).
void startNote(PendulaVoice& voice, double note, double velocity) noexcept;

// Releases the lowest voice holding `note`; no such voice is no error.
void releaseNote(PendulaVoice& voice, double note) noexcept;

}  // namespace pendula::kernel
