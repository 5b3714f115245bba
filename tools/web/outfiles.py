"""Writing the page's build outputs, shared by tools/web/assets.py and tools/web/package.py."""
import os


def write_if_changed(path, data):
    """Writes data to path unless the file already holds exactly that, so a rebuild touches
    nothing that did not change (and nothing downstream reruns for it). The file is replaced
    whole: a reader never sees half of it. Returns whether it was written."""
    try:
        with open(path, 'rb') as f:
            if f.read() == data:
                return False
    except OSError:
        pass
    folder = os.path.dirname(path)
    if folder:
        os.makedirs(folder, exist_ok=True)
    with open(path + '.part', 'wb') as f:
        f.write(data)
    os.replace(path + '.part', path)
    return True
