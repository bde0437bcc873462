// Tuning: a voice's note becomes its two oscillator frequencies, in just
// intonation on the chosen key or in twelve-tone equal temperament
// (A4 = 440 Hz), with octave, interval, detune and the pitch LFO applied.
// Called at control rate and at note-on, never per frame: it takes powers.
#pragma once

#include "kernel/pendula_voice.h"

namespace pendula::kernel {

// Recomputes frequencies1[v] and frequencies2[v] (both 0 for a free voice).
void updatePendulaVoiceQuantum(int v, PendulaVoice& voice) noexcept;

// The control-rate update: every voice, in order.
void updateAllVoiceFrequencies(PendulaVoice& voice) noexcept;

}  // namespace pendula::kernel
