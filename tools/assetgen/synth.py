"""The game's sound effects and its two music loops, synthesised from the notes written below.

Everything is in one key (C major, the fail sound borrowing its minor turn) and made of a few
instruments: a bell (inharmonic partials, each dying away at its own rate), a mallet (a
marimba-like strike), a pad (detuned sines with a slow swell), a round bass, and filtered noise
for the swishes. Output is 16-bit mono 44.1 kHz WAV at whatever level the notes give; sounds.sh
brings each file to its loudness and encodes the music.

The music is written into a buffer exactly one loop long and every note's tail that runs past
the end is added back at the start, so the loop point is seamless by construction.

  synth.py OUT_DIR     writes tap, swipe2, slide, fail, win, star1-3 and music_menu, music_play
"""
import os
import sys
import wave

import numpy as np

RATE = 44100
rng = np.random.default_rng(23)  # the noise of the swishes and the drums, the same every run


def midi(note):
    return 440.0 * 2 ** ((note - 69) / 12)


# Note numbers of the notes used below.
C3, D3, E3, F3, G3, A3, B3 = 48, 50, 52, 53, 55, 57, 59
C4, D4, E4, F4, G4, A4, B4 = 60, 62, 64, 65, 67, 69, 71
C5, D5, E5, F5, G5, A5, B5 = 72, 74, 76, 77, 79, 81, 83
C6, D6, E6, G6, C7 = 84, 86, 88, 91, 96
AB3, EB4, AB4 = 56, 63, 68


def t(seconds):
    return np.arange(int(round(seconds * RATE))) / RATE


def attack(x, seconds):
    n = min(len(x), max(1, int(seconds * RATE)))
    x[:n] *= np.linspace(0, 1, n) ** 2
    return x


def release(x, seconds):
    n = min(len(x), max(1, int(seconds * RATE)))
    x[-n:] *= np.linspace(1, 0, n) ** 2
    return x


def bell(freq, seconds, decay=0.5):
    """Struck metal: partials a little off the harmonic series, the higher dying first."""
    tt = t(seconds)
    out = np.zeros_like(tt)
    for ratio, amp, life in ((1, 1.0, 1.0), (2.0, 0.4, 0.55), (3.01, 0.16, 0.35), (4.16, 0.08, 0.22),
                             (5.43, 0.04, 0.15)):
        out += amp * np.sin(2 * np.pi * freq * ratio * tt) * np.exp(-tt / (decay * life))
    return release(attack(out, 0.003), min(0.05, seconds / 4))


def mallet(freq, seconds, decay=0.25):
    """A soft marimba strike: the fundamental with the bar's fourth partial as the knock."""
    tt = t(seconds)
    out = np.sin(2 * np.pi * freq * tt) * np.exp(-tt / decay)
    out += 0.35 * np.sin(2 * np.pi * freq * 3.93 * tt) * np.exp(-tt / (decay * 0.18))
    out += 0.12 * np.sin(2 * np.pi * freq * 2 * tt) * np.exp(-tt / (decay * 0.5))
    return release(attack(out, 0.002), min(0.04, seconds / 4))


def pad(notes, seconds, swell=0.7):
    """Held chord: each note three slightly detuned sines and a quiet octave, swelling in and out."""
    tt = t(seconds)
    out = np.zeros_like(tt)
    for n in notes:
        f = midi(n)
        for detune in (-0.0035, 0.0, 0.0035):
            out += np.sin(2 * np.pi * f * (1 + detune) * tt + rng.uniform(0, 2 * np.pi))
        out += 0.3 * np.sin(2 * np.pi * 2 * f * tt)
    out *= 1 + 0.12 * np.sin(2 * np.pi * 0.25 * tt)
    return release(attack(out / (3.3 * len(notes)), swell), swell * 1.3)


def bass(freq, seconds):
    tt = t(seconds)
    out = np.sin(2 * np.pi * freq * tt) + 0.25 * np.sin(2 * np.pi * 2 * freq * tt)
    out *= np.exp(-tt / 0.6)
    return release(attack(out, 0.01), 0.08)


def kick(seconds=0.22):
    tt = t(seconds)
    freq = 45 + 70 * np.exp(-tt / 0.03)
    out = np.sin(2 * np.pi * np.cumsum(freq) / RATE) * np.exp(-tt / 0.07)
    return release(attack(out, 0.002), 0.03)


def lowpass(x, cutoff):
    """One-pole low-pass; cutoff in Hz, a number or one value a sample (a sweep)."""
    cutoff = np.broadcast_to(np.asarray(cutoff, dtype=float), x.shape)
    a = 1 - np.exp(-2 * np.pi * cutoff / RATE)
    out = np.empty_like(x)
    y = 0.0
    for i, v in enumerate(x):
        y += a[i] * (v - y)
        out[i] = y
    return out


def highpass(x, cutoff):
    return x - lowpass(x, cutoff)


def band_noise(seconds, low, high):
    """Noise between two cut-offs, each fixed or swept (arrays from start to end)."""
    n = int(round(seconds * RATE))
    noise = rng.standard_normal(n)
    sweep = lambda v: np.linspace(v[0], v[1], n) if isinstance(v, tuple) else v
    return lowpass(highpass(noise, sweep(low)), sweep(high))


def hat(seconds=0.05):
    out = highpass(highpass(rng.standard_normal(int(seconds * RATE)), 6000), 6000)
    return release(out * np.exp(-t(seconds) / 0.012), 0.01)


def place(buffer, sound, at, gain=1.0, wrap=False):
    """Adds sound into buffer from `at` seconds; with wrap, what runs past the end goes on at
    the start (the music loops), otherwise it is cut."""
    start = int(round(at * RATE))
    if wrap:
        np.add.at(buffer, (start + np.arange(len(sound))) % len(buffer), gain * sound)
        return
    end = min(len(buffer), start + len(sound))
    buffer[start:end] += gain * sound[:end - start]


# ---------------------------------------------------------------------------------------------
# Effects


def tap():
    out = np.zeros(int(0.13 * RATE))
    place(out, mallet(midi(C6), 0.13, 0.05), 0)
    place(out, band_noise(0.012, 2000, 6000) * np.linspace(1, 0, int(0.012 * RATE)), 0, 0.25)
    return release(attack(out, 0.0015), 0.02)


def swipe():
    n = 0.1
    air = band_noise(n, (900, 2500), (3000, 9000)) * np.sin(np.pi * t(n) / n) ** 1.5
    out = air + 0.25 * bell(midi(G6), n, 0.05)
    return release(attack(out, 0.006), 0.015)


def slide():
    n = 0.5
    whoosh = band_noise(n, (600, 150), (5000, 900)) * np.sin(np.pi * np.minimum(1, t(n) / n * 1.6)) ** 2
    out = whoosh * np.exp(-t(n) / 0.35)
    place(out, mallet(midi(G5), 0.3, 0.12), 0.0, 0.35)
    place(out, mallet(midi(C5), 0.36, 0.14), 0.09, 0.35)
    return release(attack(out, 0.008), 0.06)


def fail():
    out = np.zeros(int(1.0 * RATE))
    for i, (note, at) in enumerate(((E4, 0.0), (EB4, 0.16), (C4, 0.32))):
        place(out, mallet(midi(note), 0.6, 0.22), at, 0.8)
        place(out, bell(midi(note - 12), 0.7, 0.25), at, 0.35 if i == 2 else 0.2)
    place(out, bass(midi(C3), 0.65), 0.32, 0.5)
    return release(lowpass(out, 2500), 0.1)


def win():
    """A rising arpeggio, then a shimmering chord held while the stars fly in (they land 1.3 to
    1.5 s after this starts), dying away after them."""
    out = np.zeros(int(2.3 * RATE))
    for i, note in enumerate((C5, E5, G5, C6)):
        place(out, bell(midi(note), 1.2, 0.45), 0.085 * i, 0.45)
        place(out, mallet(midi(note - 12), 0.4, 0.15), 0.085 * i, 0.25)
    chord = pad((C5, E5, G5, C6), 1.9, 0.25)
    chord *= 1 + 0.35 * np.sin(2 * np.pi * 6 * t(1.9))  # the shimmer
    place(out, chord, 0.3, 0.9)
    place(out, bass(midi(C3), 1.6), 0.3, 0.45)
    for i, note in enumerate((G6, C7, E6, G6, C7)):  # sparkle over the held chord
        place(out, bell(midi(note), 0.5, 0.15), 0.45 + 0.2 * i, 0.12)
    return release(attack(out, 0.002), 0.4)


def star(note):
    """The chime of one star landing: a clear bell in the win's chord."""
    out = bell(midi(note), 0.6, 0.22) + 0.3 * bell(midi(note + 12), 0.6, 0.1)
    return release(out, 0.1)


# ---------------------------------------------------------------------------------------------
# Music


def menu_loop():
    """12 bars at 80 beats a minute (36 s): C, Am, F, G three times, a bell tune over a pad."""
    beat = 60 / 80
    chords = [(C4, E4, G4), (A3, C4, E4), (F3, A3, C4), (G3, B3, D4)] * 3
    roots = [C3, A3 - 12, F3, G3 - 12] * 3
    out = np.zeros(int(round(len(chords) * 4 * beat * RATE)))
    # The tune: beats (within the bar) and notes, one line for each chord; the third pass
    # rises an octave at its end so that the loop does not feel like one bar said twelve times.
    tune = [
        [(0, E5), (1.5, G5), (2, C6), (3, G5)],
        [(0, E5), (1, C5), (2, A4), (3.5, C5)],
        [(0, A4), (1.5, C5), (2, F5), (3, E5)],
        [(0, D5), (1, B4), (2, G4), (3, D5)],
    ]
    for bar, chord in enumerate(chords):
        at = bar * 4 * beat
        place(out, pad(chord, 4 * beat + 1.2), at, 0.55, wrap=True)
        place(out, bass(midi(roots[bar]), 2 * beat), at, 0.45, wrap=True)
        place(out, bass(midi(roots[bar]), 2 * beat), at + 2 * beat, 0.3, wrap=True)
        lift = 12 if bar in (10, 11) else 0
        for b, note in tune[bar % 4]:
            place(out, bell(midi(note + lift), 1.6, 0.5), at + b * beat, 0.32, wrap=True)
        # a soft echo of the last note a beat and a half later
        b, note = tune[bar % 4][-1]
        place(out, bell(midi(note + lift), 1.2, 0.4), at + (b + 0.5) * beat, 0.1, wrap=True)
    return out


def play_loop():
    """16 bars at 100 beats a minute (38.4 s): Am, F, C, G four times, a mallet ostinato over a
    soft beat, a bell line in the second half."""
    beat = 60 / 100
    chords = [(A3, C4, E4), (F3, A3, C4), (C4, E4, G4), (G3, B3, D4)] * 4
    roots = [A3 - 12, F3, C3, G3 - 12] * 4
    out = np.zeros(int(round(len(chords) * 4 * beat * RATE)))
    pattern = [0, 1, 2, 1, 0, 2, 1, 2]  # chord tones of the eight eighths
    line = [
        [(0, E5), (1, C5), (2.5, E5), (3, A5)],
        [(0, A5), (1, F5), (2, C5), (3, F5)],
        [(0, G5), (1.5, E5), (2, C5), (3, E5)],
        [(0, D5), (1, G5), (2, B4), (3, D5)],
    ]
    for bar, chord in enumerate(chords):
        at = bar * 4 * beat
        place(out, pad(chord, 4 * beat + 0.8, 0.4), at, 0.3, wrap=True)
        for i, tone in enumerate(pattern):
            note = chord[tone] + 12
            place(out, mallet(midi(note), 0.5, 0.16), at + i * beat / 2, 0.28 if i % 2 == 0 else 0.2, wrap=True)
        for b in (0, 1.5, 2, 3.5):
            place(out, bass(midi(roots[bar]), 0.6 * beat), at + b * beat, 0.5 if b in (0, 2) else 0.3, wrap=True)
        for b in (0, 2):
            place(out, kick(), at + b * beat, 0.45, wrap=True)
        for b in (0.5, 1.5, 2.5, 3.5):
            place(out, hat(), at + b * beat, 0.05, wrap=True)
        if bar >= 8:
            for b, note in line[bar % 4]:
                place(out, bell(midi(note), 1.0, 0.35), at + b * beat, 0.22, wrap=True)
    return out


def write(path, samples):
    peak = np.max(np.abs(samples))
    if peak > 0:
        samples = samples / peak * 0.5  # sounds.sh sets the level; leave it room to do so
    data = np.round(samples * 32767).astype('<i2')
    with wave.open(path, 'wb') as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(data.tobytes())


def main(argv):
    if len(argv) != 1:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    out = argv[0]
    sounds = {
        'tap.wav': tap(), 'swipe2.wav': swipe(), 'slide.wav': slide(), 'fail.wav': fail(), 'win.wav': win(),
        'star1.wav': star(E6), 'star2.wav': star(G6), 'star3.wav': star(C7),
        'music_menu.wav': menu_loop(), 'music_play.wav': play_loop(),
    }
    for name, samples in sounds.items():
        write(os.path.join(out, name), samples)
    return 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
