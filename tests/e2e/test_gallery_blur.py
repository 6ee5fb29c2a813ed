"""The gallery's blur page over a wallpaper the test makes, light and dark: red and blue
stripes on the left of the screen, one flat green on the right. Blurred panels show the
stripes smoothed into their mean, the plain panel shows them, the screenshot panel shows
the wallpaper rather than the window itself, each tinted white (alpha 200) or black (75)."""

import os
import struct
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from gallery_shot import ColourCase, Session  # noqa: E402

SCREEN = (1280, 800)
SPLIT, STRIPE = 480, 40
RED, BLUE, FLAT = (220, 40, 40), (40, 40, 220), (40, 150, 60)
MEAN = tuple((r + b) / 2 for r, b in zip(RED, BLUE))
WALLPAPER = harness.TOOLS_FOLDER + "\\blur-stripes.bmp"
TINT = {False: ((255, 255, 255), 200), True: ((0, 0, 0), 75)}
PAGE = {False: (243, 243, 243), True: (32, 32, 32)}

# Panel origins in the page, as the gallery lays them out (180 x 160 each).
BLURRED, PLAIN, SHOT, NONE, FLAT_PANEL = (20, 40), (220, 40), (20, 280), (220, 280), (560, 40)


def wallpaper_colour(x):
    if x >= SPLIT:
        return FLAT
    return BLUE if (x // STRIPE) % 2 else RED


def bmp(width, height, colour_of):
    stride = (width * 3 + 3) & ~3
    row = bytearray(stride)
    for x in range(width):
        r, g, b = colour_of(x)
        row[x * 3:x * 3 + 3] = bytes((b, g, r))
    header = struct.pack("<2sIHHI", b"BM", 54 + stride * height, 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, stride * height, 0, 0, 0, 0)
    return header + info + bytes(row) * height


def tinted(colour, dark):
    tint, alpha = TINT[dark]
    return tuple((t * alpha + c * (255 - alpha)) / 255 for c, t in zip(colour, tint))


class BlurPage(ColourCase):
    @classmethod
    def setUpClass(cls):
        prefix = harness.Prefix()
        path = prefix.unix_path(WALLPAPER)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(bmp(*SCREEN, wallpaper_colour))
        key = "HKCU\\Control Panel\\Desktop"
        prefix.reg_add(key, "Wallpaper", WALLPAPER)
        prefix.reg_add(key, "WallpaperStyle", "2")
        prefix.reg_add(key, "TileWallpaper", "0")

    def assertNear(self, actual, expected, where, tolerance):
        for a, e in zip(actual, expected):
            self.assertLessEqual(abs(a - e), tolerance, f"{where}: {actual} is not {expected}")

    def check(self, dark):
        with Session("blur", dark) as session:
            shot = session.shot()
            mean = tinted(MEAN, dark)

            # Blurred: the stripes smoothed away (a red and a blue stripe's centre look alike),
            # their tinted mean away from the screen's edge, where the edge stripe weighs in.
            x0, y0 = BLURRED
            row = shot.row(y0 + 80, x0, x0 + 180)
            for dx in range(STRIPE, 180 - STRIPE, 5):
                self.assertNear(row[dx], row[dx + STRIPE], f"stripes smoothed at {dx}", 8)
            self.assertNear(row[170], mean, "blurred wallpaper, tinted", 6)

            # Plain: the stripes, each tinted.
            x0, y0 = PLAIN
            first = (STRIPE // 2 - session.left - x0) % STRIPE  # mid-stripe
            for dx in range(first, 180, STRIPE):
                screen_x = session.left + x0 + dx
                self.assertNear(shot.at(x0 + dx, y0 + 80),
                                tinted(wallpaper_colour(screen_x), dark),
                                f"plain stripe at screen x {screen_x}", 6)

            # Screenshot: the timer's rebuild leaves this window out, so the panel shows the
            # wallpaper behind it (the bare screen there is black), not the page.
            x0, y0 = SHOT
            deadline = time.time() + 10
            while True:
                row = shot.row(y0 + 80, x0 + 90, x0 + 180)
                average = tuple(sum(p[c] for p in row) / len(row) for c in range(3))
                if abs(average[0] - mean[0]) <= 12 or time.time() > deadline:
                    break
                time.sleep(0.5)
                shot = session.shot("-screenshot")
            self.assertNear(average, mean, "the screenshot shows the wallpaper behind", 12)
            self.assertLess(max(p[0] for p in row) - min(p[0] for p in row), 40,
                            "the screen is blurred")

            # Flat wallpaper: exactly its colour under the tint.
            x0, y0 = FLAT_PANEL
            self.assertNear(shot.at(x0 + 150, y0 + 80), tinted(FLAT, dark), "flat wallpaper", 4)

            # None: the theme's plain background, no tint.
            x0, y0 = NONE
            self.assertNear(shot.at(x0 + 90, y0 + 80), (0, 0, 0) if dark else (255, 255, 255),
                            "version None", 1)

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
