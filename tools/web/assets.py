#!/usr/bin/env python3
"""Makes the browser's copy of the game's assets, smaller than the desktop's:

  - every font keeps only the glyphs of the characters the game can draw: printable ASCII
    (numbers, reasons, file names), and every other character in the game's sources and in the
    message catalogues under the assets (compiled .mo, or text). Outlines and hinting are kept,
    so a glyph draws exactly as from the whole font. Only TrueType outlines: the browser's
    FreeType has no other driver;
  - every WAV becomes Ogg Vorbis beside its name (x.wav -> x.ogg); the engine plays x.ogg when
    asked for x.wav and only the .ogg is there;
  - every PNG keeps its pixels exactly, deflated harder and without the chunks a decoder
    ignores (a background colour);
  - the desktop's window icons stay out (the page links its own);
  - the music loops (music_*) go to a folder of their own, --later: no frame needs them, so the
    page fetches them after the first frame instead of waiting for them in the package;
  - the pictures and sounds only the later screens use (level selection, play, the results;
    AFTER_TITLE below) go to --after, which the page fetches as one pack once the title is up.
    The title never waits for them; leaving it does, until they are there. Anything not named
    there stays in the package, so a picture new to the title is never missing from it.

Everything else is copied as it is. Files are rewritten only when their content changes, so a
rebuild repacks nothing that did not.

  tools/web/assets.py --assets assets --texts Classes --out build-web/assets --later build-web/later \
                     --after build-web/after
"""
import argparse
import logging
import hashlib
import io
import os
import shutil
import subprocess
import sys
import struct
import tempfile
import zlib

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from outfiles import write_if_changed  # noqa: E402

FONT_EXTENSIONS = ('.ttf', '.otf')
# Text that may hold words the game draws: message catalogues of any usual format.
CATALOGUE_EXTENSIONS = ('.po', '.pot', '.json', '.strings', '.xml', '.txt', '.csv', '.tsv')
SOURCE_EXTENSIONS = ('.cpp', '.cc', '.h', '.hpp')
LEFT_OUT_FOLDERS = ('icons',)
VORBIS_QUALITY = '4'
# Used by no title frame, first run or not (the browser test checks what the title opens). The
# buttons' tap stays in the package: the title's own buttons sound.
AFTER_TITLE = {
    'btn_hight_score.png', 'btn_menu_text.png', 'btn_quit.png', 'btn_quit_empty.png', 'btn_replay.png',
    'btn_word.png', 'fill_pattern2.png', 'fill_pattern3.png', 'fill_pattern4.png', 'fill_pattern5.png',
    'img_center_flower_bg.png', 'img_point_to_guide.png', 'level_status_frame_sheet.png',
    'level_status_frame_sheet.plist', 'runner_halo.png', 'start.png', 'start_dim.png', 'start_small.png',
    'start_small_dim.png', 'text_game_over.png', 'text_you_win.png',
    'fail.wav', 'slide.wav', 'star1.wav', 'star2.wav', 'star3.wav', 'swipe2.wav', 'win.wav',
}


def say(text):
    print('web-assets: ' + text, file=sys.stderr)


def texts_in(folder, extensions, skip=lambda name: False):
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if name.lower().endswith(extensions) and not skip(name):
                path = os.path.join(root, name)
                with open(path, 'rb') as f:
                    yield path, f.read().decode('utf-8', errors='ignore')


def mo_texts(folder):
    """The translated texts of every compiled gettext catalogue (.mo) under folder."""
    for root, _, names in os.walk(folder):
        for name in sorted(names):
            if not name.endswith('.mo'):
                continue
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                data = f.read()
            order = '<' if data[:4] == b'\xde\x12\x04\x95' else '>'
            try:
                count, _, translations = struct.unpack(order + 'III', data[8:20])
                texts = []
                for i in range(count):
                    length, offset = struct.unpack(order + 'II', data[translations + 8 * i:translations + 8 * i + 8])
                    texts.append(data[offset:offset + length].decode('utf-8', errors='replace'))
            except struct.error:
                sys.exit('web-assets: %s is not a gettext catalogue' % path)
            yield path, '\n'.join(texts)


def characters(assets, text_folders):
    wanted = set(range(0x20, 0x7f))
    sources = []
    for folder in text_folders:
        sources.extend(texts_in(folder, SOURCE_EXTENSIONS))
    sources.extend(texts_in(assets, CATALOGUE_EXTENSIONS, skip=lambda name: 'LICENSE' in name.upper()))
    sources.extend(mo_texts(assets))
    for _, text in sources:
        wanted.update(ord(c) for c in text if ord(c) >= 0xa0)
    return wanted, len(sources)


def subset_font(data, wanted, name):
    from fontTools import subset
    from fontTools.ttLib import TTFont

    font = TTFont(io.BytesIO(data))
    if 'glyf' not in font:
        sys.exit('web-assets: %s has no TrueType outlines; the browser\'s FreeType carries only the TrueType '
                 'driver (add the one it needs to tools/web/deps.sh)' % name)
    cmap = font.getBestCmap() or {}
    have = sorted(c for c in wanted if c in cmap)
    missing = sorted(c for c in wanted if c not in cmap and c >= 0xa0)
    if missing:
        say('%s has no glyph for %s (drawn as the font draws a missing character)' %
            (name, ' '.join('U+%04X' % c for c in missing[:20])))
    options = subset.Options()
    options.hinting = True
    options.notdef_outline = True
    options.name_IDs = ['*']
    options.name_languages = ['*']
    options.layout_features = ['*']
    options.glyph_names = False
    options.legacy_kern = True
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=have)
    subsetter.subset(font)
    out = io.BytesIO()
    font.save(out)
    result = out.getvalue()
    # The subset must still map every character the game asked for that the font had.
    kept = TTFont(io.BytesIO(result)).getBestCmap() or {}
    lost = [c for c in have if c not in kept]
    if lost:
        sys.exit('web-assets: %s lost glyphs in subsetting: %s' % (name, ' '.join('U+%04X' % c for c in lost)))
    return result


def smaller_png(data):
    """The same picture with its pixel data deflated as hard as zlib can, the chunks a decoder
    needs kept (the pixels, their palette and transparency); the original if that is no smaller."""
    if data[:8] != b'\x89PNG\r\n\x1a\n':
        return data
    keep = (b'IHDR', b'PLTE', b'tRNS', b'IEND')
    out = [data[:8]]
    pixels = b''
    i = 8
    while i + 8 <= len(data):
        length, kind = struct.unpack('>I4s', data[i:i + 8])
        body = data[i + 8:i + 8 + length]
        i += 12 + length
        if kind == b'IDAT':
            pixels += body
            continue
        if kind == b'IEND':
            packed = zlib.compress(zlib.decompress(pixels), 9)
            out.append(struct.pack('>I', len(packed)) + b'IDAT' + packed +
                       struct.pack('>I', zlib.crc32(b'IDAT' + packed) & 0xffffffff))
        if kind in keep:
            out.append(struct.pack('>I', length) + kind + body + struct.pack('>I', zlib.crc32(kind + body) & 0xffffffff))
    result = b''.join(out)
    return result if len(result) < len(data) else data


def vorbis(path):
    with tempfile.TemporaryDirectory() as scratch:
        target = os.path.join(scratch, 'out.ogg')
        # A fixed serial number: the same WAV always makes the same bytes.
        subprocess.run(['oggenc', '--quiet', '-q', VORBIS_QUALITY, '--serial', '1', '-o', target, path],
                       check=True)
        with open(target, 'rb') as f:
            return f.read()


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--assets', required=True)
    parser.add_argument('--texts', action='append', default=[], help='a folder of the game\'s sources')
    parser.add_argument('--out', required=True)
    parser.add_argument('--later', required=True, help='where the files fetched after the first frame go')
    parser.add_argument('--after', required=True, help='where the files only the later screens use go')
    args = parser.parse_args()

    logging.getLogger('fontTools').setLevel(logging.ERROR)
    wanted, read = characters(args.assets, args.texts)
    made = set()
    before = after = 0
    for root, folders, names in os.walk(args.assets):
        folders[:] = [d for d in sorted(folders) if not (root == args.assets and d in LEFT_OUT_FOLDERS)]
        for name in sorted(names):
            source = os.path.join(root, name)
            relative = os.path.relpath(source, args.assets)
            # The pictures lettered in other languages would take the first visit past its
            # budget; the page shows the English lettering (the texts are still translated).
            if relative.startswith('locale' + os.sep) and name.lower().endswith('.png'):
                continue
            with open(source, 'rb') as f:
                data = f.read()
            lower = name.lower()
            if lower.endswith(FONT_EXTENSIONS):
                out_name, out_data = relative, subset_font(data, wanted, relative)
            elif lower.endswith('.wav'):
                out_name, out_data = relative[:-4] + '.ogg', vorbis(source)
            elif lower.endswith('.png'):
                out_name, out_data = relative, smaller_png(data)
            else:
                out_name, out_data = relative, data
            if out_data is not data:
                before += len(data)
                after += len(out_data)
            if name.startswith('music_'):
                folder = args.later
            elif relative in AFTER_TITLE:
                folder = args.after
            else:
                folder = args.out
            target = os.path.join(folder, out_name)
            write_if_changed(target, out_data)
            made.add(os.path.normpath(target))
    # What an earlier run made and this one did not (an asset removed or renamed).
    for folder in (args.out, args.later, args.after):
        os.makedirs(folder, exist_ok=True)
        for root, _, names in os.walk(folder, topdown=False):
            for name in names:
                path = os.path.normpath(os.path.join(root, name))
                if path not in made:
                    os.remove(path)
            if root != folder and not os.listdir(root):
                os.rmdir(root)
    say('fonts cut to %d characters (from %d text files), sounds as Ogg Vorbis, pictures packed: %d -> %d bytes' %
        (len(wanted), read, before, after))


if __name__ == '__main__':
    main()
