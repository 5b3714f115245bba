"""Keeps the drawings' colours on the 4-bit grid the game's 16-bit textures can show exactly.

A flat area whose colour is a multiple of 17 in every channel (#RGB written #RRGGBB with doubled
digits, such as #FFEECC) survives the reduction to RGBA4444 unchanged; any other colour is
rounded by up to half a step. Only antialiased edges and overlaps then need the texture's dither.

  palette.py check SVG...   lists every colour off the grid (exit status 1 if there is one)
  palette.py snap SVG...    rewrites every colour to the nearest grid colour, in place
"""
import re
import sys

COLOUR = re.compile(r'#([0-9A-Fa-f]{6}|[0-9A-Fa-f]{3})\b')


def channels(hex_digits):
    if len(hex_digits) == 3:
        return [int(d * 2, 16) for d in hex_digits]
    return [int(hex_digits[i:i + 2], 16) for i in (0, 2, 4)]


def on_grid(hex_digits):
    return all(v % 17 == 0 for v in channels(hex_digits))


def snapped(hex_digits):
    return '#' + ''.join('%X' % ((v * 15 + 127) // 255) * 2 for v in channels(hex_digits))


def main(argv):
    if len(argv) < 2 or argv[0] not in ('check', 'snap'):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    off = 0
    for path in argv[1:]:
        with open(path, encoding='utf-8') as f:
            text = f.read()
        if argv[0] == 'check':
            for m in COLOUR.finditer(text):
                if not on_grid(m.group(1)):
                    off += 1
                    print(f'{path}: {m.group(0)} is off the 4-bit grid (nearest {snapped(m.group(1))})')
        else:
            new = COLOUR.sub(lambda m: m.group(0) if on_grid(m.group(1)) else snapped(m.group(1)), text)
            if new != text:
                with open(path, 'w', encoding='utf-8') as f:
                    f.write(new)
    return 1 if off else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
