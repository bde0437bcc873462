/*
 * Assigns notes to voices and starts or releases their envelopes. A new note takes the voice
 * already holding it, else the lowest free one, else the one started longest ago. Release changes
 * only the stage: the voice stays active, so the same note can still find and restart it.
 */
#include "kernel/voice_allocation.h"

#include "kernel/tuning.h"

namespace pendula::kernel {

namespace {

constexpr int kNoVoice = -1;

int voiceHolding(const PendulaVoice& voice, double note) {
  for (int v = 0; v < PENDULA_MAX_VOICES; ++v)
    if (voice.voiceActive[v] && voice.voiceNote[v] == note) return v;
  return kNoVoice;
}

int freeVoice(const PendulaVoice& voice) {
  for (int v = 0; v < PENDULA_MAX_VOICES; ++v)
    if (!voice.voiceActive[v]) return v;
  return kNoVoice;
}

// Ties go to the lower index: a later voice wins only when strictly older.
int oldestVoice(const PendulaVoice& voice) {
  int oldest = 0;
  for (int v = 1; v < PENDULA_MAX_VOICES; ++v)
    if (voice.voiceAge[v] < voice.voiceAge[oldest]) oldest = v;
  return oldest;
}

int takeVoice(PendulaVoice& voice, double note) {
  if (const int held = voiceHolding(voice, note); held != kNoVoice) return held;
  int v = freeVoice(voice);
  if (v != kNoVoice) {
    voice.voiceActive[v] = 1;
  } else {
    v = oldestVoice(voice);
  }
  voice.voiceNote[v] = static_cast<int32_t>(note);
  return v;
}

}  // namespace

void startNote(PendulaVoice& voice, double note, double velocity) noexcept {
  const int v = takeVoice(voice, note);
  // The counter's value serves as a start stamp, so a smaller age means an older note.
  voice.voiceAge[v] = static_cast<float>(voice.noteCounter);
  voice.noteCounter += 1;
  voice.phases1[v] = 0;
  voice.phases2[v] = 0;
  voice.triangles1[v] = 0;
  voice.triangles2[v] = 0;
  voice.envelopePeaks[v] = static_cast<float>(velocity * VELOCITY_PEAK_SCALE);
  voice.envelopeLevels[v] = 0;
  voice.envelopeStages[v] = STAGE_ATTACK;
  // Level gained per frame: velocity 0.8 gives peak 0.4, and a 0.01 s attack at 48000 Hz spreads
  // it over 480 frames, about 0.00083 each.
  voice.attackSteps[v] = static_cast<float>(voice.envelopePeaks[v] / (voice.attack * voice.sampleRate));
  // Must follow takeVoice, which sets the note and active flag read here; without it the voice
  // would keep its old pitch until the next control-rate update.
  updatePendulaVoiceQuantum(v, voice);
}

void releaseNote(PendulaVoice& voice, double note) noexcept {
  const int v = voiceHolding(voice, note);
  if (v != kNoVoice && voice.envelopeStages[v] != STAGE_IDLE) voice.envelopeStages[v] = STAGE_RELEASE;
}

}  // namespace pendula::kernel
