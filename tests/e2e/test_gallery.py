"""The toolkit's gallery form on screen: colours where its controls are."""

import os
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

GALLERY_EXE = os.environ.get("GALLERY_EXE", "")


def pixel(png, x, y):
    out = subprocess.run(["convert", png, "-format", f"%[fx:int(255*p{{{x},{y}}}.r)],"
                          f"%[fx:int(255*p{{{x},{y}}}.g)],%[fx:int(255*p{{{x},{y}}}.b)]", "info:"],
                         capture_output=True, text=True, check=True).stdout
    return tuple(int(v) for v in out.split(","))


class Gallery(unittest.TestCase):
    def assertColour(self, actual, expected, where, tolerance=6):
        for a, e in zip(actual, expected):
            self.assertLessEqual(abs(a - e), tolerance, f"{where}: {actual} is not {expected}")

    def test_controls_paint_where_they_are(self):
        if not GALLERY_EXE:
            raise unittest.SkipTest("no gallery built")
        prefix = harness.Prefix()
        display = harness.Display(prefix)
        process = subprocess.Popen([harness.WINE_RUN, prefix.root, GALLERY_EXE,
                                    "--close-after", "8000"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        try:
            words = process.stdout.readline().split()
            self.assertEqual(words[:1], ["client"], "the gallery reports where its form is")
            left, top = int(words[1]), int(words[2])
            time.sleep(2)  # let every control paint its first frame
            shot = os.path.join(tempfile.mkdtemp(), "gallery.png")
            display.screenshot(shot)
            if os.environ.get("E2E_KEEP_SCREENSHOTS"):
                print("screenshot:", shot)

            def at(x, y):
                return pixel(shot, left + x, top + y)

            self.assertColour(at(5, 5), (243, 243, 243), "panel")
            self.assertColour(at(30, 90), (0, 120, 215), "card")
            self.assertColour(at(270, 30), (255, 0, 0), "red swatch")
            self.assertColour(at(310, 70), (128, 128, 0), "half-transparent green over red", 10)
            self.assertColour(at(400, 120), (121, 249, 121), "half-transparent green over panel", 10)
            label = [at(x, 220) for x in range(24, 300, 2)]
            self.assertTrue(any(sum(p) < 200 for p in label), "the label draws dark text")
        finally:
            process.kill()
            process.wait()


if __name__ == "__main__":
    unittest.main(verbosity=2)
