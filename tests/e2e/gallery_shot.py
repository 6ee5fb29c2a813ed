"""Screenshots of the toolkit gallery's pages, and their pixels, for the gallery scenarios."""

import os
import subprocess
import tempfile
import time
import unittest

import harness

GALLERY_EXE = os.environ.get("GALLERY_EXE", "")


def pixel(png, x, y):
    out = subprocess.run(["convert", png, "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],"
                          f"%[fx:int(255*p{{{x},{y}}}.g)],%[fx:int(255*p{{{x},{y}}}.b)]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split(","))


class Shot:
    """One screenshot of a page; `at(x, y)` reads a pixel in client coordinates."""

    def __init__(self, path, left, top):
        self.path, self.left, self.top = path, left, top

    def at(self, x, y):
        return pixel(self.path, self.left + x, self.top + y)

    def row(self, y, x0, x1, step=1):
        """The pixels of one row, read in one pass."""
        out = subprocess.run(["convert", self.path, "-crop",
                              f"{x1 - x0}x1+{self.left + x0}+{self.top + y}", "+repage",
                              "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        return [tuple(out[i:i + 3]) for i in range(0, len(out), 3 * step)]


class Session:
    """The gallery showing one page, light or dark, until closed."""

    def __init__(self, page, dark=False, settle=2.0, close_after=15000):
        if not GALLERY_EXE:
            raise unittest.SkipTest("no gallery built")
        self.prefix = harness.Prefix()
        self.display = harness.Display(self.prefix)
        self.display.park_pointer()
        self.process = subprocess.Popen(
            [harness.WINE_RUN, self.prefix.root, GALLERY_EXE, "--page", page,
             "--dark" if dark else "--light", "--close-after", str(close_after)],
            stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self.name = f"{page}-{'dark' if dark else 'light'}"
        words = self.process.stdout.readline().split()
        if words[:1] != ["client"]:
            self.close()
            raise AssertionError(f"the gallery did not report its form: {words}")
        self.left, self.top = int(words[1]), int(words[2])
        time.sleep(settle)  # let every control paint its first frame

    def shot(self, suffix=""):
        path = os.path.join(tempfile.mkdtemp(), f"gallery-{self.name}{suffix}.png")
        self.display.screenshot(path)
        if os.environ.get("E2E_KEEP_SCREENSHOTS"):
            print("screenshot:", path)
        return Shot(path, self.left, self.top)

    def close(self):
        self.process.kill()
        self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class ColourCase(unittest.TestCase):
    def assertColour(self, actual, expected, where, tolerance=6):
        for a, e in zip(actual, expected):
            self.assertLessEqual(abs(a - e), tolerance, f"{where}: {actual} is not {expected}")
