#!/usr/bin/env python3
"""Lays out the page a host serves, from what emscripten built and the page's own files:

  quillane.<hash>.js / .wasm / .data   the game, each named after its content, so a host may keep
                                       them for good (Cache-Control: immutable) and a new build
                                       never mixes with an old one
  index.html                           the page, told those names
  sw.js                                the service worker: keeps this build's files for offline play
  manifest.webmanifest, icons/         what a phone needs to install the page as an app
  *.br, *.gz                           the same files compressed in advance, for hosts that serve
                                       them in place of compressing each answer (see README)
  quillane.<hash>.pack                 the later screens' pictures and sounds in one file, fetched
                                       by the page once the title is up (format: pack() below)
  music_*.<hash>.ogg                   the music, fetched by the page after the first frame
  files.json                           every file a first visit loads, for the size check

  tools/web/package.py --game DIR --page app/web --later DIR --after DIR --out DIR
"""
import argparse
import gzip
import hashlib
import json
import os
import shutil
import struct
import subprocess
import sys

sys.dont_write_bytecode = True  # no __pycache__ in the source tree
from outfiles import write_if_changed  # noqa: E402

GAME = ('quillane.js', 'quillane.wasm', 'quillane.data')
PAGE_ICONS = ('icon-32.png', 'icon-180.png', 'icon-192.png', 'icon-512.png', 'icon-maskable-512.png')
COMPRESSED_KINDS = ('.js', '.wasm', '.data', '.pack', '.html', '.webmanifest', '.json')


def digest(data):
    return hashlib.sha256(data).hexdigest()


def pack(folder):
    """Every file under folder in one: b'QPK1', the length of the index (4 bytes, little-endian),
    the index (UTF-8 JSON: [[name, size], ...], names relative to folder, '/'-separated), then
    the files' bytes in the index's order."""
    index = []
    blobs = []
    for root, folders, files in os.walk(folder):
        folders.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                data = f.read()
            index.append([os.path.relpath(path, folder).replace(os.sep, '/'), len(data)])
            blobs.append(data)
    head = json.dumps(index, separators=(',', ':')).encode('utf-8')
    return b'QPK1' + struct.pack('<I', len(head)) + head + b''.join(blobs)


def hashed_name(name, data):
    stem, ext = os.path.splitext(name)
    return '%s.%s%s' % (stem, digest(data)[:12], ext)


def precompress(path, data):
    write_if_changed(path + '.gz', gzip.compress(data, 9, mtime=0))
    brotli = shutil.which('brotli')
    if brotli:
        result = subprocess.run([brotli, '-c', '-q', '11', '-'], input=data, stdout=subprocess.PIPE, check=True)
        write_if_changed(path + '.br', result.stdout)
    elif os.path.exists(path + '.br'):
        os.remove(path + '.br')


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument('--game', required=True, help='the folder emscripten wrote quillane.js to')
    parser.add_argument('--page', required=True, help='the page\'s sources (index.html, sw.js, icons/)')
    parser.add_argument('--later', required=True, help='assets the page fetches after the first frame')
    parser.add_argument('--after', required=True, help='assets the page fetches as one pack after the first frame')
    parser.add_argument('--out', required=True)
    args = parser.parse_args()

    names = {}
    contents = {}
    for name in GAME:
        with open(os.path.join(args.game, name), 'rb') as f:
            data = f.read()
        hashed = hashed_name(name, data)
        names[name] = hashed
        contents[hashed] = data
    data = pack(args.after)
    names['quillane.pack'] = hashed_name('quillane.pack', data)
    contents[names['quillane.pack']] = data

    # Fetched by the page after the first frame, in this order, and written into the asset
    # folder; kept by the worker once fetched.
    later = {}
    for name in sorted(os.listdir(args.later), key=lambda n: (not n.startswith('music_menu'), n)):
        with open(os.path.join(args.later, name), 'rb') as f:
            data = f.read()
        hashed = hashed_name(name, data)
        later[name] = hashed
        contents[hashed] = data
    names['later'] = [[name, later[name]] for name in later]

    for name in PAGE_ICONS:
        with open(os.path.join(args.page, 'icons', name), 'rb') as f:
            contents['icons/' + name] = f.read()

    with open(os.path.join(args.page, 'manifest.webmanifest'), 'rb') as f:
        contents['manifest.webmanifest'] = f.read()

    with open(os.path.join(args.page, 'index.html'), encoding='utf-8') as f:
        page = f.read()
    marker = '/*GAME-FILES*/null'
    if marker not in page:
        sys.exit('package: index.html has no %s to fill in' % marker)
    page = page.replace(marker, json.dumps(names, sort_keys=True))
    contents['index.html'] = page.encode('utf-8')

    # The worker keeps everything a visit loads; its own bytes name the build, so a new build is
    # a new worker and the browser installs it beside the old one.
    # The install icons are the launcher's to keep; the worker keeps what the page shows.
    install_only = {'icons/icon-180.png', 'icons/icon-512.png', 'icons/icon-maskable-512.png'}
    cached = sorted(n for n in contents if n not in later.values() and n not in install_only)
    version = digest(b''.join(digest(contents[n]).encode() for n in cached))[:16]
    with open(os.path.join(args.page, 'sw.js'), encoding='utf-8') as f:
        worker = f.read()
    for key, value in (('/*VERSION*/null', json.dumps(version)), ('/*FILES*/null', json.dumps(cached)),
                       ('/*LATER*/null', json.dumps(sorted(later.values())))):
        if key not in worker:
            sys.exit('package: sw.js has no %s to fill in' % key)
        worker = worker.replace(key, value)
    contents['sw.js'] = worker.encode('utf-8')

    # What a first visit loads: the page, the game, the worker, the manifest and the icons the
    # page links (the worker then keeps the same files; a host that lets them be cached sends
    # them once).
    contents['files.json'] = (json.dumps({'version': version, 'game': names, 'files': cached + ['sw.js'],
                                          'later': sorted(later.values())},
                                         indent=1, sort_keys=True) + '\n').encode('utf-8')

    os.makedirs(args.out, exist_ok=True)
    keep = set()
    for name, data in contents.items():
        path = os.path.join(args.out, name)
        write_if_changed(path, data)
        keep.add(os.path.normpath(path))
        if name.endswith(COMPRESSED_KINDS) and len(data) > 1024:
            precompress(path, data)
            keep.add(os.path.normpath(path + '.gz'))
            keep.add(os.path.normpath(path + '.br'))
    # Files of earlier builds go: a host copying the folder serves only this one.
    for root, _, files in os.walk(args.out, topdown=False):
        for name in files:
            path = os.path.normpath(os.path.join(root, name))
            if path not in keep:
                os.remove(path)
    print('package: build %s in %s' % (version, args.out))


if __name__ == '__main__':
    main()
