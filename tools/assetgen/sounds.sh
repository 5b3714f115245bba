#!/usr/bin/env bash
# The game's sounds: synth.py plays the notes written in it into raw takes, and each take is
# brought to its own loudness (loudness.py: K-weighted and gated, in LUFS) rather than to a
# peak, so that the balance between them is chosen, not an accident of their shapes:
#   win    -15   the reward, the loudest and brightest; it holds while the stars fly in
#   fail   -18   clearly below win: it should disappoint, not punish
#   slide  -19   the pieces going, every cut
#   star   -20   the chime of each star as it lands, over the end of win
#   tap    -21   every button
#   swipe  -22   every turn of a cut: clear, but the softest effect, since it is the most frequent
#   music  -23   the two loops (menus, play), measured as broadcast meters do (400 ms blocks);
#                the game plays them lower still, so they sit well under every effect
# Every effect starts and ends with a fade (no clicks); everything must peak below -1 dBFS.
# The effects are WAV; the loops are Ogg Vorbis (a tenth of the size), encoded with a fixed
# stream serial so that the files come out the same from run to run.
#   sounds.sh OUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
py=/usr/bin/python3
loudness() { "$py" "$here/loudness.py" "$@"; }

"$py" "$here/synth.py" "$work"

# Writes OUT_DIR/NAME from the raw take $work/NAME at TARGET LUFS.
level() { # name target
  local gain
  gain=$(loudness gain "$work/$1" "$2")
  sox -R -D "$work/$1" "$out/$1" vol "${gain}dB"
}

level win.wav -15
level fail.wav -18
level slide.wav -19
level star1.wav -20
level star2.wav -20
level star3.wav -20
level tap.wav -21
level swipe2.wav -22
loudness report --max-peak -1 "$out"/{win,fail,slide,star1,star2,star3,tap,swipe2}.wav

serial=23
for name in music_menu music_play; do
  gain=$(loudness gain --music "$work/$name.wav" -23)
  sox -R -D "$work/$name.wav" "$work/$name.level.wav" vol "${gain}dB"
  oggenc -Q -q 1 --serial "$serial" -o "$out/$name.ogg" "$work/$name.level.wav"
  oggdec -Q -o "$work/$name.decoded.wav" "$out/$name.ogg"
  serial=$((serial + 1))
done
loudness report --music --max-peak -1 "$work"/music_{menu,play}.decoded.wav
