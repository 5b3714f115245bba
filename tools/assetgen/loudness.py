"""Loudness of short sound effects, so that they can be balanced by ear-like measure, not peak.

The measure is the K-weighted, gated mean power of broadcast loudness metering, in LUFS, with one
change for effects that last 70 ms to 1 s: the gating blocks are 100 ms long (75 % overlap)
instead of 400 ms, and a sound shorter than one block is one block. Blocks quieter than -70 LUFS,
or more than 10 LU below the mean of the rest, are left out, so a ringing tail does not pull the
figure down. The asset tests compute the same figure from the committed files.

Music is measured as broadcast meters do, over 400 ms blocks (--music).

  loudness.py report [--music] [--max-peak DBFS] WAV...
                                     prints loudness, peak and length of each file; with
                                     --max-peak, fails (status 1) if a peak is above it
  loudness.py gain [--music] WAV TARGET_LUFS
                                     prints the gain in dB that brings WAV to the target
"""
import math
import struct
import sys
import wave

BLOCK_SECONDS = 0.1
MUSIC_BLOCK_SECONDS = 0.4
BLOCK_STEP = 0.25  # of a block
ABSOLUTE_GATE = -70.0
RELATIVE_GATE = -10.0


def read_mono(path):
    """Samples of a 16-bit mono WAV as floats in [-1, 1), and its sample rate."""
    with wave.open(path, 'rb') as w:
        if w.getnchannels() != 1 or w.getsampwidth() != 2:
            raise ValueError(f'{path}: not 16-bit mono')
        rate = w.getframerate()
        raw = w.readframes(w.getnframes())
    samples = struct.unpack('<%dh' % (len(raw) // 2), raw)
    return [s / 32768.0 for s in samples], rate


def biquad(x, b, a):
    b0, b1, b2 = b
    a1, a2 = a
    y = []
    x1 = x2 = y1 = y2 = 0.0
    for v in x:
        out = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2
        x2, x1 = x1, v
        y2, y1 = y1, out
        y.append(out)
    return y


def k_weighting(rate):
    """The two K-weighting stages (a high shelf for the head, a high-pass for the low end),
    designed for this sample rate from their analogue prototypes."""
    f0, gain_db, q = 1681.974450955533, 3.999843853973347, 0.7071752369554196
    k = math.tan(math.pi * f0 / rate)
    vh = 10 ** (gain_db / 20)
    vb = vh ** 0.4996667741545416
    a0 = 1 + k / q + k * k
    shelf = ((vh + vb * k / q + k * k) / a0, 2 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0), \
            (2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    f0, q = 38.13547087602444, 0.5003270373238773
    k = math.tan(math.pi * f0 / rate)
    a0 = 1 + k / q + k * k
    highpass = (1.0, -2.0, 1.0), (2 * (k * k - 1) / a0, (1 - k / q + k * k) / a0)
    return shelf, highpass


def lufs(power):
    return -0.691 + 10 * math.log10(power) if power > 0 else float('-inf')


def loudness(samples, rate, block_seconds=BLOCK_SECONDS):
    (b, a), (hb, ha) = k_weighting(rate)
    y = biquad(biquad(samples, b, a), hb, ha)
    block = min(len(y), int(round(block_seconds * rate)))
    step = max(1, int(round(block * BLOCK_STEP)))
    powers = []
    for start in range(0, len(y) - block + 1, step):
        powers.append(sum(v * v for v in y[start:start + block]) / block)
    kept = [p for p in powers if lufs(p) > ABSOLUTE_GATE]
    if not kept:
        return float('-inf')
    gate = lufs(sum(kept) / len(kept)) + RELATIVE_GATE
    kept = [p for p in kept if lufs(p) > gate]
    return lufs(sum(kept) / len(kept))


def peak_db(samples):
    peak = max(abs(s) for s in samples)
    return 20 * math.log10(peak) if peak > 0 else float('-inf')


def main(argv):
    block = BLOCK_SECONDS
    if len(argv) >= 2 and argv[1] == '--music':
        block = MUSIC_BLOCK_SECONDS
        argv = argv[:1] + argv[2:]
    if len(argv) >= 2 and argv[0] == 'report':
        paths, max_peak = argv[1:], None
        if paths[0] == '--max-peak' and len(paths) >= 3:
            max_peak, paths = float(paths[1]), paths[2:]
        print(f'{"sound":<14}{"loudness":>12}{"peak":>10}{"length":>9}')
        too_loud = []
        for path in paths:
            s, rate = read_mono(path)
            name = path.rsplit('/', 1)[-1]
            peak = peak_db(s)
            print(f'{name:<14}{loudness(s, rate, block):>7.1f} LUFS{peak:>6.1f} dBFS{len(s) / rate:>7.3f} s')
            if max_peak is not None and peak > max_peak:
                too_loud.append(name)
        for name in too_loud:
            print(f'loudness: {name} peaks above {max_peak} dBFS', file=sys.stderr)
        return 1 if too_loud else 0
    if len(argv) == 3 and argv[0] == 'gain':
        s, rate = read_mono(argv[1])
        print(f'{float(argv[2]) - loudness(s, rate, block):.2f}')
        return 0
    print(__doc__.strip(), file=sys.stderr)
    return 2


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
