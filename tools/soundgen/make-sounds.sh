#!/usr/bin/env bash
# Draws the table's tune and game effects with sox into data/common/ (or the
# folder given), as mono 16-bit WAV. -R fixes sox's noise seed and -D turns
# dithering off, so the same sox writes the same bytes every time.
#
#   tools/soundgen/make-sounds.sh [OUT_DIR]
set -euo pipefail
out=${1:-"$(dirname "$0")/../../data/common"}
mkdir -p "$out/music" "$out/pk" "$out/voices"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

SOX=(sox -R -D -V1)
RATE=22050
FMT=(-r "$RATE" -c 1 -b 16)

# --- The background tune: a pentatonic melody on a plucked string over a
# soft bass, 32 eighth notes of 0.2 s (6.4 s). Every note fades out before
# its end, so the loop joins without a click.
EIGHTH=0.2
tune_rate=16000
note() {  # note FILE VOICE PITCH EIGHTHS GAIN
  local len
  len=$(awk -v n="$4" -v e="$EIGHTH" 'BEGIN { printf "%.3f", n * e }')
  "${SOX[@]}" -n -r "$tune_rate" -c 1 -b 16 "$1" synth "$len" "$2" "$3" \
    fade t 0.004 "$len" 0.06 gain "$5"
}
melody=(E5:1 D5:1 B4:1 D5:1 E5:2 G5:1 E5:1 D5:1 B4:1 A4:1 B4:1 D5:4
        E5:1 G5:1 A5:1 G5:1 E5:1 D5:1 B4:1 D5:1 A4:1 B4:1 D5:1 B4:1 G4:4)
bass=(G2:4 E2:4 G2:4 D3:4 C3:4 G2:4 D3:4 G2:4)
parts=()
i=0
for n in "${melody[@]}"; do
  note "$work/m$i.wav" pluck "${n%%:*}" "${n##*:}" -4
  parts+=("$work/m$i.wav"); i=$((i + 1))
done
"${SOX[@]}" "${parts[@]}" "$work/melody.wav"
parts=()
for n in "${bass[@]}"; do
  note "$work/b$i.wav" triangle "${n%%:*}" "${n##*:}" -16
  parts+=("$work/b$i.wav"); i=$((i + 1))
done
"${SOX[@]}" "${parts[@]}" "$work/bass.wav"
"${SOX[@]}" -m "$work/melody.wav" "$work/bass.wav" "$out/music/majiang.wav" lowpass 3200 gain -n -6

# --- The countdown warning: one short, clear beep, played once a second.
"${SOX[@]}" -n "${FMT[@]}" "$out/music/tishi.wav" \
  synth 0.12 sine 1568 sine 3136 remix - fade t 0.003 0.12 0.08 gain -n -4

# --- Card raised: a short rising chirp. Card lowered: a softer falling one.
"${SOX[@]}" -n "${FMT[@]}" "$out/pk/sys020.wav" \
  synth 0.045 sine 1300-2300 fade t 0.002 0.045 0.03 gain -n -6
"${SOX[@]}" -n "${FMT[@]}" "$out/pk/sys030.wav" \
  synth 0.05 sine 1000-520 fade t 0.002 0.05 0.035 gain -n -9

# --- Hint (the second play button): a bright two-note ding, fifth upwards.
"${SOX[@]}" -n "${FMT[@]}" "$out/pk/sys110.wav" \
  synth 0.45 pluck A5 pluck E6 delay 0 0.09 remix - fade t 0.002 0.45 0.3 gain -n -5

# --- Pass (the third play button): two soft low knocks going down.
"${SOX[@]}" -n "${FMT[@]}" "$work/knock1.wav" synth 0.09 sine 330 fade t 0.003 0.09 0.08
"${SOX[@]}" -n "${FMT[@]}" "$work/knock2.wav" synth 0.14 sine 247 fade t 0.003 0.14 0.13
"${SOX[@]}" "$work/knock1.wav" "$work/knock2.wav" "$out/pk/sys080.wav" gain -n -6

# --- Another player's play: a card slapped on the cloth, a short band of noise.
"${SOX[@]}" -n "${FMT[@]}" "$out/pk/sys070.wav" \
  synth 0.09 pinknoise fade t 0.001 0.09 0.085 highpass 400 lowpass 3500 gain -n -6

# --- The deal: a riffle of fifteen card ticks, louder in the middle.
"${SOX[@]}" -n "${FMT[@]}" "$work/tick.wav" \
  synth 0.018 pinknoise fade t 0.001 0.018 0.015 highpass 800 lowpass 5000
"${SOX[@]}" "$work/tick.wav" "$work/riffle.wav" pad 0 0.045 repeat 14
"${SOX[@]}" "$work/riffle.wav" "$out/voices/sys010.wav" fade h 0.3 -0 0.35 gain -n -6

# --- Hand settled: a rising arpeggio that rings out.
"${SOX[@]}" -n "${FMT[@]}" "$out/pk/sys150.wav" \
  synth 1.1 pluck C5 pluck E5 pluck G5 pluck C6 delay 0 0.11 0.22 0.33 remix - \
  fade t 0.002 1.1 0.45 gain -n -4

# --- The second hand-end sound: the same colours, falling and lower.
"${SOX[@]}" -n "${FMT[@]}" "$out/pk/sys121.wav" \
  synth 1.0 pluck G4 pluck E4 pluck C4 delay 0 0.16 0.32 remix - \
  fade t 0.002 1.0 0.4 gain -n -5
