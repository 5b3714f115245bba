#!/usr/bin/env bash
# Synthesises the game's sound effects with sox: 16-bit, 44.1 kHz, mono WAV, each brought to
# its own loudness (loudness.py: K-weighted and gated, in LUFS) rather than to a peak, so that
# the balance between them is chosen, not an accident of their shapes:
#   win    -15   the reward, the loudest and brightest
#   fail   -18   clearly below win: it should disappoint, not punish
#   slide  -19   the pieces going, every cut
#   tap    -21   every button
#   swipe  -22   every turn of a cut: clear, but the softest, since it is the most frequent
# Every effect starts and ends with a fade (no clicks) and must peak below -1 dBFS.
# -R and -D keep the output byte for byte the same from run to run (no random dither).
#   sounds.sh OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fmt=(-r 44100 -b 16 -c 1 -e signed-integer)
sx() { sox -R -D "$@"; }
loudness() { /usr/bin/python3 "$here/loudness.py" "$@"; }

# Writes OUT_DIR/NAME from the raw take $work/NAME at TARGET LUFS.
level() { # name target
  local gain
  gain=$(loudness gain "$work/$1" "$2")
  sx "$work/$1" "$out/$1" vol "${gain}dB"
}

# A soft bell-like note: a sine with a quiet octave above, fading out over its whole length
# with the given sox fade shape (h: half sine, for the quick steps; t: linear, to ring out).
note() { # file seconds frequency shape
  sx -n "${fmt[@]}" "$work/a.wav" synth "$2" sine "$3" fade "$4" 0.004 "$2" "$2"
  sx -n "${fmt[@]}" "$work/b.wav" synth "$2" sine "$(awk "BEGIN { print $3 * 2 }")" fade "$4" 0.004 "$2" "$2" vol 0.25
  sx -m "$work/a.wav" "$work/b.wav" "$1"
}

# tap: a short plucked click for every button.
sx -n "${fmt[@]}" "$work/tap.wav" synth 0.09 pluck A5 fade l 0.002 0.09 0.08 lowpass 5000 gain -n -9

# swipe2: a breath of filtered noise with a faint rising tone at every turn; short, and bright
# enough to be heard over the music of a phone speaker.
sx -n "${fmt[@]}" "$work/n.wav" synth 0.08 pinknoise fade q 0.012 0.08 0.05 highpass 1500 lowpass 7000
sx -n "${fmt[@]}" "$work/t.wav" synth 0.08 sine 1100-1800 fade q 0.01 0.08 0.05 vol 0.35
sx -m "$work/n.wav" "$work/t.wav" "$work/swipe2.wav" gain -n -16

# slide: the cut pieces sliding away, a falling whoosh.
sx -n "${fmt[@]}" "$work/n.wav" synth 0.42 pinknoise fade q 0.03 0.42 0.25 lowpass 3000 highpass 300
sx -n "${fmt[@]}" "$work/t.wav" synth 0.42 sine 880-330 fade q 0.01 0.42 0.3 vol 0.35
sx -m "$work/n.wav" "$work/t.wav" "$work/slide.wav" gain -n -6

# win: a rising major arpeggio that rings out.
note "$work/w1.wav" 0.11 523.25 h
note "$work/w2.wav" 0.11 659.25 h
note "$work/w3.wav" 0.11 783.99 h
note "$work/w4.wav" 0.6 1046.5 t
sx "$work/w1.wav" "$work/w2.wav" "$work/w3.wav" "$work/w4.wav" "$work/win.wav" gain -n -4

# fail: a soft two-step fall, muffled so that it disappoints without grating.
sx -n "${fmt[@]}" "$work/f1.wav" synth 0.22 triangle 392 fade q 0.005 0.22 0.06 lowpass 1800
sx -n "${fmt[@]}" "$work/f2.wav" synth 0.22 triangle 311.13 fade q 0.005 0.22 0.06 lowpass 1800
sx -n "${fmt[@]}" "$work/f3.wav" synth 0.45 triangle 261.63-233.08 fade l 0.005 0.45 0.35 lowpass 1500
sx "$work/f1.wav" "$work/f2.wav" "$work/f3.wav" "$work/fail.wav" gain -n -5

level win.wav -15
level fail.wav -18
level slide.wav -19
level tap.wav -21
level swipe2.wav -22
loudness report --max-peak -1 "$out"/{win,fail,slide,tap,swipe2}.wav
