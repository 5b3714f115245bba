#!/usr/bin/env python3
"""Kill test: SIGKILLs the real game at random moments around its save and checks that the
saved progress is always either what was there before or what the save writes, never a mix,
never lost, never moved aside as broken.

The game is started on a saved file holding a best level past the last one (5000) with the
first-run flag set and a star for every level; starting a level clears the flag and saves. A
save merges with the file, where progress only grows, so the best level stays as the file has
it. So a file after a kill must hold exactly the old pair (5000, true) or the new pair
(5000, false), with every star as it was. Beside it only the lock file and, when the kill hit a
write, that write's temporary file may be left; the next start removes the latter.

    killtest.py [--binary build/app/quillane] [--runs 200] [--seed N]
"""
import argparse
import os
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

STARS = 2000  # makes the file (and so the write) long enough to be hit in the middle


def old_settings():
    entries = ['<entry key="bestlevel" value="5000"/>', '<entry key="runatfirsttime" value="true"/>']
    entries += ['<entry key="starforlevel%d" value="%d"/>' % (i, i % 4) for i in range(1, STARS + 1)]
    return '<?xml version="1.0"?>\n<settings>\n' + "\n".join(entries) + "\n</settings>\n"


def read_values(path):
    root = ET.parse(path).getroot()
    return {e.get("key"): e.get("value") for e in root.iter("entry")}


def start(binary, data_dir):
    env = dict(os.environ, QUILLANE_DATA_DIR=data_dir, SDL_VIDEODRIVER="offscreen", SDL_AUDIODRIVER="dummy")
    return subprocess.Popen([binary, "--headless", "--level", "5", "--frames", "600"], env=env,
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


def time_of_save(binary, work):
    """Seconds from start until the settings file is replaced, measured on a run left alone."""
    data = os.path.join(work, "calibrate")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    path = os.path.join(data, "settings.xml")
    with open(path, "w") as f:
        f.write(old_settings())
    def identity():
        info = os.stat(path)
        return info.st_ino, info.st_mtime_ns, info.st_size

    before = identity()
    began = time.monotonic()
    process = start(binary, data)
    saved = None
    while process.poll() is None:
        try:
            if identity() != before:
                saved = time.monotonic() - began
                break
        except FileNotFoundError:
            pass
        time.sleep(0.0005)
    process.kill()
    process.wait()
    return saved


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--binary", default="build/app/quillane")
    parser.add_argument("--runs", type=int, default=200)
    parser.add_argument("--seed", type=int, default=int(time.time()))
    args = parser.parse_args()
    random.seed(args.seed)

    work = tempfile.mkdtemp(prefix="quillane-kill-")
    try:
        samples = [t for t in (time_of_save(args.binary, work) for _ in range(5)) if t is not None]
        if not samples:
            print("killtest: FAILED: the game never saved in a run left alone")
            return 1
        save_at = sorted(samples)[len(samples) // 2]
        print("killtest: seed %d, the save happens about %.1f ms after start" % (args.seed, save_at * 1000))

        old = old_settings()
        expected_stars = {"starforlevel%d" % i: str(i % 4) for i in range(1, STARS + 1)}
        outcomes = {"old": 0, "new": 0}
        exited_before_kill = 0
        for run in range(args.runs):
            data = os.path.join(work, "run")
            shutil.rmtree(data, ignore_errors=True)
            os.makedirs(data)
            path = os.path.join(data, "settings.xml")
            with open(path, "w") as f:
                f.write(old)
            # Most kills land close to the save, some well before or after it.
            delay = max(0.0, random.gauss(save_at, save_at * 0.25)) if run % 4 else random.uniform(0, save_at * 2)
            process = start(args.binary, data)
            time.sleep(delay)
            if process.poll() is not None:
                exited_before_kill += 1
            else:
                process.send_signal(signal.SIGKILL)
            process.wait()

            leftovers = sorted(n for n in os.listdir(data)
                               if n not in ("settings.xml", "settings.xml.lock") and not n.startswith("settings.xml.tmp-"))
            problem = None
            values = None
            if leftovers:
                problem = "unexpected files %s" % leftovers
            else:
                try:
                    values = read_values(path)
                except (OSError, ET.ParseError) as error:
                    problem = "the settings file cannot be read: %s" % error
            if values is not None:
                pair = (values.get("bestlevel"), values.get("runatfirsttime"))
                stars = {k: v for k, v in values.items() if k.startswith("starforlevel")}
                if pair == ("5000", "true"):
                    outcomes["old"] += 1
                elif pair == ("5000", "false"):
                    outcomes["new"] += 1
                else:
                    problem = "neither the old nor the new progress: %s" % (pair,)
                if stars != expected_stars:
                    problem = "stars lost or changed (%d of %d kept)" % (
                        sum(1 for k, v in expected_stars.items() if stars.get(k) == v), STARS)
            if problem:
                print("killtest: FAILED on run %d (killed after %.1f ms): %s" % (run, delay * 1000, problem))
                return 1
        print("killtest: %d kills: old progress %d, new progress %d, %d runs had finished before the kill; "
              "no progress lost" % (args.runs, outcomes["old"], outcomes["new"], exited_before_kill))
        return 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    sys.exit(main())
