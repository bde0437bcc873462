# The demo's phrases; sourced by demo.sh and by compare-aarch64-renders.sh,
# which renders them through both builds.
# Preset, file name, the top of its spectrogram in Hz (where its overtones
# fade), and the phrase as PITCH:START:LENGTH:VELOCITY notes (seconds). Each
# phrase shows its preset's character, within the eight voices the synth has.
phrases=(
  "Pure Fifth|pure-fifth|1000|C3:0:4.5:70 G3:0:4.5:55 E4:0:0.5:85 G4:0.5:0.5:85 C5:1:1:90 B4:2:0.5:80 G4:2.5:0.5:80 A4:3:0.75:85 G4:3.75:0.75:80"
  "Golden Third|golden-third|6000|C3:0:1:50 E3:0:1:45 G3:0:1:45 F3:1:1:50 A3:1:1:45 C4:1:1:45 G3:2:1:50 B3:2:1:45 D4:2:1:45 C3:3:2:50 E3:3:2:45 G3:3:2:45 E5:0:0.5:70 D5:0.5:0.5:65 C5:1:0.5:70 A4:1.5:0.5:65 B4:2:0.5:70 D5:2.5:0.5:65 C5:3:2:75"
  "Octave Bloom|octave-bloom|1000|C3:0:2.5:75 G3:0:2.5:65 E4:0.8:2.2:70 A2:2.5:2.5:75 E3:2.5:2.5:65 C4:3:2:70"
  "Tritone Web|tritone-web|6000|A3:0:0.15:75 C4:0.2:0.15:70 D#4:0.4:0.15:70 A4:0.6:0.15:75 G#3:0.8:0.15:75 B3:1:0.15:70 D4:1.2:0.15:70 G#4:1.4:0.15:75 G3:1.6:0.15:75 A#3:1.8:0.15:70 C#4:2:0.15:70 G4:2.2:0.15:75 F#3:2.4:0.15:75 A3:2.6:0.15:70 C4:2.8:0.15:70 F#4:3:0.15:75 A2:3.2:1.5:70 D#3:3.2:1.5:60"
  "Unison Drift|unison-drift|1000|D3:0:4:55 A3:0:4:50 F4:0:0.75:80 A4:0.75:0.75:80 D5:1.5:1:85 C5:2.5:0.5:80 A4:3:1:80"
  "Deep Siren|deep-siren|500|A2:0:5:70 A3:0:1.5:90 C4:1.5:1.5:90 E4:3:2:95"
  "Cathedral Fourth|cathedral-fourth|2000|C3:0:2.5:60 G3:0:2.5:55 E4:0:1.2:60 F4:1.2:1.2:60 A2:2.5:2.5:60 E3:2.5:2.5:55 C4:2.4:2.6:60"
)
