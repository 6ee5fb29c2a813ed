"""The gallery's animation page on screen, light and dark: the panel slides along its track by
its Left, keeping its size, and every step curve moves a square inside its lane."""

import os
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
PANEL_TOP, PANEL_HEIGHT, PANEL_WIDTH = 70, 120, 200
TRACK = (40, 720)  # where the panel may be, left to right
LANE_TOP, LANE_PITCH, LANES = 220, 32, 9
LANE = (150, 730)


def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def runs(row, x0, background):
    """The (first, last + 1) of each stretch of pixels in the row that are not the background."""
    found, start = [], None
    for i, p in enumerate(row + [background]):
        ink = distance(p, background) > 90
        if ink and start is None:
            start = i
        elif not ink and start is not None:
            found.append((x0 + start, x0 + i))
            start = None
    return found


def accent_runs(row, x0, background):
    """(first, last + 1) of the pixels in the row that are not the background, in client x."""
    xs = [x0 + i for i, p in enumerate(row) if distance(p, background) > 90]
    return (xs[0], xs[-1] + 1) if xs else None


class AnimationPage(ColourCase):
    def panel_span(self, shot, dark):
        # A row through the panel above and below its text.
        y = PANEL_TOP + 15
        return accent_runs(shot.row(y, 0, 760), 0, BACKGROUND[dark])

    def check(self, dark):
        with Session("animation", dark, settle=1.0) as session:
            first = session.shot()
            self.assertColour(first.at(5, 5), BACKGROUND[dark], "host in the theme's background")
            spans = [self.panel_span(first, dark)]
            shot = first
            for i in range(6):
                if spans[-1] != spans[0]:
                    break
                time.sleep(0.15)
                shot = session.shot(f"-{i}")
                spans.append(self.panel_span(shot, dark))
            for span in spans:
                self.assertIsNotNone(span, "the panel is on the page")
                left, right = span
                self.assertGreaterEqual(left, TRACK[0] - 1)
                self.assertLessEqual(right, TRACK[1] + 1)
                self.assertLessEqual(abs(right - left - PANEL_WIDTH), 2, f"panel width {span}")
            self.assertNotEqual(spans[0], spans[-1], "the panel moves between screenshots")
            accent = first.at(spans[0][0] + 20, PANEL_TOP + 15)
            self.assertGreater(accent[2], accent[0] + 60, f"the panel is in the accent colour: {accent}")
            self.assertColour(first.at(spans[0][0] + 20, PANEL_TOP + PANEL_HEIGHT + 4),
                              BACKGROUND[dark], "below the panel")

            for lane in range(LANES):
                y = LANE_TOP + lane * LANE_PITCH + 8
                found = runs(first.row(y, LANE[0], LANE[1]), LANE[0], BACKGROUND[dark])
                # Each step is painted within the step, so the place a square left is never
                # seen beside it.
                self.assertEqual(len(found), 1, f"lane {lane} has one square: {found}")
                left, right = found[0]
                self.assertTrue(15 <= right - left <= 17, f"lane {lane}: a square {found}")

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
