// Constants of the synth processor and its voices. Numbers the sound
// depends on to the last bit live here, named, so the processor, the voice
// code and their tests agree on them.
#pragma once

#include <cstdint>

namespace pendula::kernel {

// The only frame capacity a state is prepared for; upper bound of a segment.
inline constexpr int PENDULA_MAX_FRAMES = 128;
// Frames between two control-rate updates of the voices' pitch.
inline constexpr int PENDULA_RENDER_QUANTUM = 128;
inline constexpr double PROCESSOR_EVENT_NOTE_ON = 2;
inline constexpr double PROCESSOR_EVENT_NOTE_OFF = 3;
// Incoming values are quantised to steps of 1 / PENDULA_VALUE_SCALE.
inline constexpr double PENDULA_VALUE_SCALE = 100000;
inline constexpr int PENDULA_MAX_VOICES = 8;
// Envelope peak per unit of velocity.
inline constexpr double VELOCITY_PEAK_SCALE = 0.5;
// Time constant of the level and pan smoothing, seconds.
inline constexpr double SMOOTH_TIME = 0.01;
inline constexpr double LFO_TARGET_PITCH = 0;
inline constexpr double LFO_TARGET_LEVEL = 1;
inline constexpr double LFO_TARGET_PAN = 2;

// Envelope stages; 0 is a free voice.
inline constexpr uint8_t STAGE_IDLE = 0;
inline constexpr uint8_t STAGE_ATTACK = 1;
inline constexpr uint8_t STAGE_SUSTAIN = 2;
inline constexpr uint8_t STAGE_RELEASE = 3;
// A releasing voice at or below this level is freed.
inline constexpr double ENV_RELEASE_DONE = 0.0005;
// Pitch swing, in cents, of the pitch LFO at depth 1.
inline constexpr double PITCH_DEPTH_CENTS = 60;

// Waveform codes shared by both oscillators and the LFO.
inline constexpr int WAVE_SINE = 0;
inline constexpr int WAVE_TRIANGLE = 1;
inline constexpr int WAVE_SAW = 2;
inline constexpr int WAVE_SQUARE = 3;

}  // namespace pendula::kernel
