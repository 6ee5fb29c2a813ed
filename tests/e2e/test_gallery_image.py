"""The gallery's image page on screen, light and dark: each draw mode puts the picture where
it belongs, opacity blends it with the page, and the GIF animates."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
RED, GREEN, BLUE, YELLOW = (255, 0, 0), (0, 255, 0), (0, 0, 255), (255, 255, 0)
MAGENTA, CYAN = (255, 0, 255), (0, 255, 255)
BG = "background"


def cell(index):
    """The top-left corner of the image in cell `index`."""
    return 20 + (index % 5) * 145, 20 + (index // 5) * 160


# (cell, x, y inside it, colour or BG, what)
EXPECTED = [
    (0, 10, 10, RED, "Fill anchors at the top left"),
    (0, 120, 90, YELLOW, "Fill covers the cell"),
    (1, 120, 75, YELLOW, "Fit reaches across"),
    (1, 65, 95, BG, "Fit leaves the bottom bare"),
    (2, 5, 95, BLUE, "Stretch fills to the corners"),
    (2, 125, 95, YELLOW, "Stretch fills to the corners"),
    (3, 20, 50, BG, "Center keeps the picture's size"),
    (3, 40, 35, RED, "Center puts it in the middle"),
    (3, 90, 65, YELLOW, "Center puts it in the middle"),
    (4, 60, 10, RED, "CenterFill overhangs both sides by half"),
    (4, 70, 10, GREEN, "CenterFill overhangs both sides by half"),
    (5, 65, 10, RED, "Center3Fill overhangs by a third"),
    (5, 75, 10, GREEN, "Center3Fill overhangs by a third"),
    (6, 10, 4, BG, "CenterFit leaves a band above"),
    (6, 10, 14, RED, "CenterFit in the middle"),
    (6, 10, 95, BG, "CenterFit leaves a band below"),
    (7, 10, 10, RED, "Normal at its own size"),
    (7, 70, 10, BG, "Normal at its own size"),
    (8, 125, 95, GREEN, "Tile repeats the picture"),
    (8, 129, 99, RED, "Tile reaches the far corner"),
    (10, 10, 10, YELLOW, "mirrored both ways"),
    (10, 120, 90, RED, "mirrored both ways"),
    (11, 5, 5, BG, "inflation -10 keeps a margin"),
    (11, 15, 15, RED, "inflation -10 draws inside it"),
    (11, 115, 85, YELLOW, "inflation -10 draws inside it"),
]


class ImagePage(ColourCase):
    def check(self, dark):
        bg = BACKGROUND[dark]
        with Session("image", dark) as session:
            shot = session.shot()
            for index, x, y, colour, what in EXPECTED:
                left, top = cell(index)
                self.assertColour(shot.at(left + x, top + y), bg if colour is BG else colour,
                                  f"cell {index} at ({x}, {y}): {what}", 12)
            left, top = cell(9)
            half = tuple((c + b) // 2 for c, b in zip(RED, bg))
            self.assertColour(shot.at(left + 10, top + 10), half, "opacity 50 % over the page", 12)
            caption = shot.row(top + 118, left, left + 120)
            self.assertTrue([p for p in caption if abs(sum(p) - sum(bg)) > 300],
                            "captions in the theme's text colour")

            # The GIF changes between its two colours.
            left, top = cell(12)
            seen = set()
            deadline = time.time() + 6
            while time.time() < deadline and len(seen) < 2:
                pixel = shot.at(left + 65, top + 50)
                match = [c for c in (MAGENTA, CYAN)
                         if all(abs(a - e) <= 12 for a, e in zip(pixel, c))]
                self.assertTrue(match, f"the GIF shows one of its frames: {pixel}")
                seen.add(match[0])
                time.sleep(0.3)
                shot = session.shot("-gif")
            self.assertEqual(len(seen), 2, "the GIF animates")

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
