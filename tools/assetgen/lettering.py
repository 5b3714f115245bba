"""Letters the pictures that carry words in every language of the message catalogues.

The pictures and their English words are listed in Classes/app/AssetFiles.h
(kLetteredPictures); each picture's drawing is svg/<name>.svg, whose <text> elements hold those
words. For every po/<language>.po that translates the words, the drawing is rendered with the
translation into assets/locale/<language>/<name>.png; a translation too wide for the picture is
set smaller until it fits with the English picture's own margin.
    lettering.py ROOT OUT_DIR
"""
import os
import re
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import png  # noqa: E402


def lettered_pictures(root):
    text = open(os.path.join(root, "Classes/app/AssetFiles.h"), encoding="utf-8").read()
    return re.findall(r'\{"([^"]+\.png)", tern::trLater\("([^"]+)"\)\}', text)


def translations(po_path):
    """msgid -> msgstr for the single-line entries of a .po file."""
    found = {}
    msgid = None
    for line in open(po_path, encoding="utf-8"):
        m = re.match(r'^msgid "(.*)"$', line)
        if m:
            msgid = m.group(1)
            continue
        m = re.match(r'^msgstr "(.*)"$', line)
        if m and msgid:
            found[msgid] = m.group(1)
            msgid = None
    return found


def ink_columns(path):
    """The first and last column with any visible pixel."""
    image = png.read(path)
    columns = [x for x in range(image.width) if any(image.pixel(x, y)[3] > 8 for y in range(image.height))]
    return (columns[0], columns[-1]) if columns else (0, image.width - 1)


def render(svg_text, out_path):
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg_text)
        name = f.name
    try:
        subprocess.run(["rsvg-convert", name, "-o", out_path], check=True)
    finally:
        os.unlink(name)


def main():
    root, out = sys.argv[1], sys.argv[2]
    languages = sorted(p[:-3] for p in os.listdir(os.path.join(root, "po")) if p.endswith(".po"))
    for picture, english in lettered_pictures(root):
        stem = picture[:-4]
        svg = open(os.path.join(root, "tools/assetgen/svg", stem + ".svg"), encoding="utf-8").read()
        if svg.count(">" + english + "</text>") == 0:
            sys.exit(f"lettering: {stem}.svg does not letter \"{english}\"")
        with tempfile.TemporaryDirectory() as work:
            reference = os.path.join(work, "en.png")
            render(svg, reference)
            left, right = ink_columns(reference)
            width = png.read(reference).width
            margin = min(left, width - 1 - right)
            for language in languages:
                words = translations(os.path.join(root, "po", language + ".po")).get(english, "")
                target = os.path.join(out, "locale", language, picture)
                if not words or words == english:
                    if os.path.exists(target):
                        os.unlink(target)
                    continue
                os.makedirs(os.path.dirname(target), exist_ok=True)
                escaped = words.replace("&", "&amp;").replace("<", "&lt;")
                size = float(re.search(r'font-size="([0-9.]+)"', svg).group(1))
                scale = 1.0
                while True:
                    drawn = svg.replace(">" + english + "</text>", ">" + escaped + "</text>")
                    drawn = re.sub(r'font-size="[0-9.]+"', f'font-size="{size * scale:.2f}"', drawn, count=1)
                    render(drawn, target)
                    l, r = ink_columns(target)
                    if (l >= margin and width - 1 - r >= margin) or scale < 0.4:
                        break
                    scale *= 0.95
                print(f"lettering: {language}/{picture} \"{words}\" at {scale:.0%} of the English size")


if __name__ == "__main__":
    main()
