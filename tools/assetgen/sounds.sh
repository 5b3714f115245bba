#!/usr/bin/env bash
# Synthesises the game's sound effects with sox: 16-bit, 44.1 kHz, mono WAV.
# -R and -D keep the output byte for byte the same from run to run (no random dither).
#   sounds.sh OUT_DIR
set -euo pipefail
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fmt=(-r 44100 -b 16 -c 1 -e signed-integer)
sx() { sox -R -D "$@"; }

# A soft bell-like note: a sine with a quiet octave above, fading out logarithmically.
note() { # file seconds frequency
  sx -n "${fmt[@]}" "$work/a.wav" synth "$2" sine "$3" fade l 0.004 "$2" "$2"
  sx -n "${fmt[@]}" "$work/b.wav" synth "$2" sine "$(awk "BEGIN { print $3 * 2 }")" fade l 0.004 "$2" "$2" vol 0.25
  sx -m "$work/a.wav" "$work/b.wav" "$1"
}

# tap: a short plucked click for every button.
sx -n "${fmt[@]}" "$out/tap.wav" synth 0.09 pluck A5 fade l 0.002 0.09 0.08 lowpass 5000 gain -n -9

# swipe2: a breath of filtered noise at every turn; soft and very short.
sx -n "${fmt[@]}" "$work/n.wav" synth 0.07 pinknoise fade q 0.015 0.07 0.05 highpass 1200 lowpass 6000
sx -n "${fmt[@]}" "$work/t.wav" synth 0.07 sine 900-1500 fade q 0.01 0.07 0.05 vol 0.3
sx -m "$work/n.wav" "$work/t.wav" "$out/swipe2.wav" gain -n -16

# slide: the cut pieces sliding away, a falling whoosh.
sx -n "${fmt[@]}" "$work/n.wav" synth 0.42 pinknoise fade q 0.03 0.42 0.25 lowpass 3000 highpass 300
sx -n "${fmt[@]}" "$work/t.wav" synth 0.42 sine 880-330 fade q 0.01 0.42 0.3 vol 0.35
sx -m "$work/n.wav" "$work/t.wav" "$out/slide.wav" gain -n -6

# win: a rising major arpeggio that rings out.
note "$work/w1.wav" 0.11 523.25
note "$work/w2.wav" 0.11 659.25
note "$work/w3.wav" 0.11 783.99
note "$work/w4.wav" 0.6 1046.5
sx "$work/w1.wav" "$work/w2.wav" "$work/w3.wav" "$work/w4.wav" "$out/win.wav" gain -n -4

# fail: a soft two-step fall, muffled so that it disappoints without grating.
sx -n "${fmt[@]}" "$work/f1.wav" synth 0.22 triangle 392 fade q 0.005 0.22 0.06 lowpass 1800
sx -n "${fmt[@]}" "$work/f2.wav" synth 0.22 triangle 311.13 fade q 0.005 0.22 0.06 lowpass 1800
sx -n "${fmt[@]}" "$work/f3.wav" synth 0.45 triangle 261.63-233.08 fade l 0.005 0.45 0.35 lowpass 1500
sx "$work/f1.wav" "$work/f2.wav" "$work/f3.wav" "$out/fail.wav" gain -n -5
