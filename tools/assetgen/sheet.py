"""Packs frame pictures into one sprite sheet: an image and an Apple XML property list (format 2).

usage: sheet.py OUT_DIR SHEET_NAME COLUMNS NAME=PICTURE.png [NAME=PICTURE.png ...]

Frames are laid out in rows of COLUMNS, left to right, with a transparent gutter between them so
that linear filtering never pulls a neighbour's pixels into a frame.
"""
import os
import sys

import png

GUTTER = 2


def pack(frames, columns):
    """Returns (sheet width, sheet height, [(name, image, x, y)])."""
    placed, x, y, row_height, width = [], 0, 0, 0, 0
    for index, (name, image) in enumerate(frames):
        if index and index % columns == 0:
            x, y, row_height = 0, y + row_height + GUTTER, 0
        placed.append((name, image, x, y))
        width = max(width, x + image.width)
        row_height = max(row_height, image.height)
        x += image.width + GUTTER
    return width, y + row_height, placed


def plist(placed, width, height, texture):
    lines = [
        '<?xml version="1.0" encoding="UTF-8"?>',
        '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
        '<plist version="1.0">',
        '<dict>',
        '    <key>frames</key>',
        '    <dict>',
    ]
    for name, image, x, y in placed:
        w, h = image.width, image.height
        lines += [
            f'        <key>{name}</key>',
            '        <dict>',
            '            <key>frame</key>',
            f'            <string>{{{{{x},{y}}},{{{w},{h}}}}}</string>',
            '            <key>offset</key>',
            '            <string>{0,0}</string>',
            '            <key>rotated</key>',
            '            <false/>',
            '            <key>sourceColorRect</key>',
            f'            <string>{{{{0,0}},{{{w},{h}}}}}</string>',
            '            <key>sourceSize</key>',
            f'            <string>{{{w},{h}}}</string>',
            '        </dict>',
        ]
    lines += [
        '    </dict>',
        '    <key>metadata</key>',
        '    <dict>',
        '        <key>format</key>',
        '        <integer>2</integer>',
        '        <key>size</key>',
        f'        <string>{{{width},{height}}}</string>',
        '        <key>textureFileName</key>',
        f'        <string>{texture}</string>',
        '    </dict>',
        '</dict>',
        '</plist>',
        '',
    ]
    return '\n'.join(lines)


def main(argv):
    if len(argv) < 5:
        sys.exit(__doc__)
    out_dir, sheet, columns = argv[1], argv[2], int(argv[3])
    frames = []
    for spec in argv[4:]:
        name, path = spec.split('=', 1)
        frames.append((name, png.read(path)))
    width, height, placed = pack(frames, columns)
    page = png.Image(width, height)
    for _, image, x, y in placed:
        page.blit(image, x, y)
    png.write(os.path.join(out_dir, sheet + '.png'), page)
    with open(os.path.join(out_dir, sheet + '.plist'), 'w') as f:
        f.write(plist(placed, width, height, sheet + '.png'))


if __name__ == '__main__':
    main(sys.argv)
