"""The gallery's text box page on screen, light and dark: where the text lies in each layout,
trimming, wrapping, auto size with a margin, the accelerator and the text colours."""

import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
FOREGROUND = {False: (26, 27, 27), True: (255, 255, 255)}
TILE = {False: (220, 220, 220), True: (64, 64, 64)}
GRAY = (128, 128, 128)
LINE = 22  # the form font's cell height


def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


class Region:
    """The pixels of a client rectangle, read in one pass, and the ink in them: every pixel
    that stands out from the given background."""

    def __init__(self, shot, left, top, right, bottom, background):
        width, height = right - left, bottom - top
        raw = subprocess.run(["convert", shot.path, "-crop",
                              f"{width}x{height}+{shot.left + left}+{shot.top + top}", "+repage",
                              "-depth", "8", "rgb:-"], capture_output=True, check=True).stdout
        self.left, self.top, self.background = left, top, background
        self.ink = {}
        for i in range(0, len(raw), 3):
            p = tuple(raw[i:i + 3])
            if distance(p, background) > 120:
                n = i // 3
                self.ink[(left + n % width, top + n // width)] = p

    def box(self):
        """(left, top, right, bottom) of the ink, right and bottom exclusive."""
        xs = [x for x, _ in self.ink]
        ys = [y for _, y in self.ink]
        return min(xs), min(ys), max(xs) + 1, max(ys) + 1

    def rows_in(self, x0, x1):
        """How many rows the ink spans between columns x0 and x1."""
        ys = [y for x, y in self.ink if x0 <= x < x1]
        return max(ys) - min(ys) + 1 if ys else 0

    def colour(self):
        """The ink pixel that stands out most: the colour the text is drawn in."""
        return max(self.ink.values(), key=lambda p: distance(p, self.background))


class TextBoxPage(ColourCase):
    def check_layouts(self, shot, dark):
        for row in range(3):
            for column in range(3):
                left, top = 20 + column * 138, 70 + row * 70
                right, bottom = left + 132, top + 60
                where = f"tile row {row} column {column}"
                self.assertColour(shot.at(left + 1, bottom - 1) if row < 2 else
                                  shot.at(right - 2, top + 1), TILE[dark], where)
                ink = Region(shot, left, top, right, bottom, TILE[dark])
                self.assertTrue(ink.ink, f"{where}: no text")
                x0, y0, x1, y1 = ink.box()
                if column == 0:
                    self.assertLessEqual(x0 - left, 3, f"{where}: not at the left")
                elif column == 1:
                    self.assertLessEqual(abs((x0 + x1) / 2 - (left + right) / 2), 4,
                                         f"{where}: not centred across ({x0}..{x1})")
                else:
                    # Wine's stand-in face advances a little past its last ink.
                    self.assertLessEqual(right - x1, 5, f"{where}: not at the right")
                if row == 0:
                    self.assertLessEqual(y0 - top, 8, f"{where}: not at the top")
                elif row == 1:
                    self.assertLessEqual(abs((y0 + y1) / 2 - (top + bottom) / 2), 5,
                                         f"{where}: not centred down ({y0}..{y1})")
                else:
                    self.assertLessEqual(bottom - y1, 9, f"{where}: not at the bottom")
                self.assertLessEqual(distance(ink.colour(), FOREGROUND[dark]), 30, where)

    def check_trimming(self, shot, dark):
        clipped = Region(shot, 440, 70, 740, 100, TILE[dark])
        trimmed = Region(shot, 440, 110, 740, 140, TILE[dark])
        self.assertGreater(clipped.rows_in(733, 740), 8, "a clipped letter runs to the edge")
        end = trimmed.box()[2]
        self.assertLessEqual(end, 740)
        dots = trimmed.rows_in(end - 4, end)
        self.assertTrue(0 < dots <= 4, f"the trimmed text ends in dots, not letters: {dots} rows")

        wrapped = Region(shot, 440, 150, 740, 290, BACKGROUND[dark])
        x0, y0, x1, y1 = wrapped.box()
        self.assertGreater(y1 - y0, 2 * LINE, "the long text wraps onto three lines")
        self.assertLessEqual(x1, 740, "within its width")

    def check_auto_size(self, shot, dark):
        # The tile is the text's extent and 10 pixels all round.
        row = shot.row(305, 15, 400)
        tile = [i for i, p in enumerate(row) if distance(p, TILE[dark]) < 12]
        self.assertTrue(tile, "the auto-sized tile")
        left, right = 15 + tile[0], 15 + tile[-1] + 1
        self.assertEqual(left, 20)
        ink = Region(shot, left, 300, right, 300 + 60, TILE[dark])
        x0, y0, x1, y1 = ink.box()
        self.assertTrue(10 <= x0 - left <= 12, f"left margin {x0 - left}")
        # At this size Wine's stand-in face measures wider than it draws.
        self.assertTrue(10 <= right - x1 <= 18, f"right margin {right - x1}")
        self.assertColour(shot.at(left + 3, y1 + 8), TILE[dark], "margin below the text")

    def check_variants(self, shot, dark):
        bg = BACKGROUND[dark]
        heading = Region(shot, 20, 10, 300, 60, bg).box()
        body = Region(shot, 20, 440, 300, 475, bg).box()  # "Disabled text", in the form font
        self.assertGreater(heading[3] - heading[1], 1.3 * (body[3] - body[1]), "a large heading")

        accel = Region(shot, 20, 360, 130, 395, bg)
        written = Region(shot, 140, 360, 260, 395, bg)
        ax0, ay0, ax1, ay1 = accel.box()
        wx0, wy0, wx1, wy1 = written.box()
        self.assertLess(ax1 - ax0, wx1 - wx0, "the ampersand shows only where it is not a prefix")
        self.assertGreater(ay1, wy1, "the accelerator is underlined")
        underline = [x for x, y in accel.ink if y == ay1 - 1]
        self.assertLess(max(underline) - ax0, (ax1 - ax0) / 3, "under the first letter only")

        accent = Region(shot, 20, 400, 300, 435, bg).colour()
        self.assertGreater(accent[2], accent[0] + 60, f"accent text: {accent}")
        disabled = Region(shot, 20, 440, 300, 475, bg).colour()
        self.assertColour(disabled, GRAY, "disabled text is gray", 16)

    def check(self, dark):
        with Session("text_box", dark) as session:
            shot = session.shot()
            self.assertColour(shot.at(5, 5), BACKGROUND[dark], "host in the theme's background")
            self.check_layouts(shot, dark)
            self.check_trimming(shot, dark)
            self.check_auto_size(shot, dark)
            self.check_variants(shot, dark)

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
