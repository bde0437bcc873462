#!/usr/bin/env bash
# Renders a short phrase for each of the seven factory presets through the
# built plug-in with pendula-render, and draws a picture of each render:
# its waveform above, its spectrogram below.
# usage: scripts/demo.sh [build folder]   (default build; writes <build folder>/demo)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "${1:-$root/build}" && pwd)"
tool="$build/tools/render/pendula-render"
bundle="$build/Pendula.vst3"
demo="$build/demo"
for needed in sox gnuplot awk; do
  command -v "$needed" >/dev/null || { echo "error: $needed is missing (scripts/deps.sh installs it)" >&2; exit 1; }
done
[ -x "$tool" ] || { echo "error: no render tool at $tool; build first" >&2; exit 1; }
mkdir -p "$demo"

# The seven phrases, one a factory preset (demo-phrases.sh).
source "$root/scripts/demo-phrases.sh"

# Waveform above (the smallest and largest sample of each column, left and
# right channel), spectrogram below (90 dB of range), sharing one time axis.
picture() {
  local wav="$1" png="$2" title="$3" top="$4" work seconds
  work="$(mktemp -d)"
  seconds="$(soxi -V1 -D "$wav")"
  # 200 columns a second: a whole number of samples per column at every
  # rate used here, so the picture's time axis is exact.
  sox -V1 "$wav" -n remix - rate "$((2 * top))" spectrogram -r -X 200 -y 257 -z 90 -o "$work/spectrogram.png"
  sox -V1 "$wav" -t dat - | awk -v seconds="$seconds" -v columns=1200 '
    /^;/ { next }
    {
      c = int($1 / seconds * columns); if (c >= columns) c = columns - 1
      if (!(c in seen)) { seen[c] = 1; lo1[c] = hi1[c] = $2; lo2[c] = hi2[c] = $3 }
      if ($2 < lo1[c]) lo1[c] = $2; if ($2 > hi1[c]) hi1[c] = $2
      if ($3 < lo2[c]) lo2[c] = $3; if ($3 > hi2[c]) hi2[c] = $3
    }
    END { for (c = 0; c < columns; c++) if (c in seen) print (c + 0.5) * seconds / columns, lo1[c], hi1[c], lo2[c], hi2[c] }
  ' > "$work/envelope.dat"
  gnuplot <<GNUPLOT
set terminal pngcairo size 1280,720 background rgb "#101014" font "sans,11"
set output "$png"
set border lc rgb "#909098"
set tics textcolor rgb "#c8c8d0"
set xlabel textcolor rgb "#c8c8d0"
set ylabel textcolor rgb "#c8c8d0"
set title textcolor rgb "#ffffff"
set lmargin at screen 0.07
set rmargin at screen 0.98
set multiplot
set key top right textcolor rgb "#c8c8d0" box lc rgb "#606068"
set tmargin at screen 0.93
set bmargin at screen 0.60
set title "Pendula, preset \"$title\": waveform and spectrogram"
set xrange [0:$seconds]
set yrange [-1:1]
set ylabel "level"
set format x ""
set style fill transparent solid 0.55 noborder
plot "$work/envelope.dat" using 1:2:3 with filledcurves lc rgb "#4fc3f7" title "left", \
     "" using 1:4:5 with filledcurves lc rgb "#ffb74d" title "right"
unset title
unset key
set tmargin at screen 0.55
set bmargin at screen 0.09
set format x "%g"
set xlabel "time (s)"
set ylabel "frequency (Hz)"
set yrange [0:$top]
plot "$work/spectrogram.png" binary filetype=png dx=(1.0/200) dy=($top/257.0) with rgbimage
unset multiplot
GNUPLOT
  rm -rf "$work"
}

echo "Rendering the factory presets into $demo"
for entry in "${phrases[@]}"; do
  IFS='|' read -r preset name top notes <<<"$entry"
  wav="$demo/$name.wav"
  png="$demo/$name.png"
  summary="$("$tool" "$bundle" -o "$wav" -p "$preset" --notes "$notes" 2>/dev/null)" || {
    "$tool" "$bundle" -o "$wav" -p "$preset" --notes "$notes" >/dev/null
    exit 1
  }
  picture "$wav" "$png" "$preset" "$top"
  awk -v preset="$preset" -v wav="$wav" '
    /^length/ { length_s = $2 } /^peak/ { peak = $2 " " $3 } /^RMS/ { rms = $2 " " $3 }
    END { printf "  %-17s %5.2f s  peak %s  RMS %s  %s\n", preset, length_s, peak, rms, wav }
  ' <<<"$summary"
done
echo "Each WAV has a PNG of its waveform and spectrogram beside it, in $demo"
