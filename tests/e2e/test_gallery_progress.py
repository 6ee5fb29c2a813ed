"""The gallery's progress bar page on screen, light and dark: fill and track rows, the filled
lengths at 0, 33, 67 and 100 %, the kind and theme colours, the running indeterminate segment,
a bar that glides, a vertical bar, and a user's Tab and click, which no bar takes."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
TRACK = {False: (43, 43, 43), True: (251, 251, 251)}
FILL = (50, 170, 255)
PAUSED = {False: (157, 93, 0), True: (252, 225, 0)}
ERROR = {False: (196, 43, 28), True: (255, 153, 164)}
DISABLED = (158, 158, 158)  # the mean of the fill's channels
LEFT, WIDTH = 200, 423


def top(row):
    return 80 + 45 * row


def near(a, b, tolerance=6):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


def column(shot, x, y0, y1):
    out = subprocess.run(["convert", shot.path, "-crop", f"1x{y1 - y0}+{shot.left + x}+"
                          f"{shot.top + y0}", "+repage", "-depth", "8", "rgb:-"],
                         capture_output=True, check=True).stdout
    return [tuple(out[i:i + 3]) for i in range(0, len(out), 3)]


def run_of(pixels, colour):
    """How many pixels of the line are in the colour."""
    return sum(1 for p in pixels if near(p, colour))


class ProgressPage(ColourCase):
    def check_values(self, shot, dark):
        for row, filled in enumerate([0, 139, 283, 422]):
            y = top(row)
            where = f"bar at row {row}"
            middle = shot.row(y + 10, LEFT, LEFT + WIDTH)
            # The rounded ends are blended: two pixels of slack at each.
            self.assertLessEqual(abs(run_of(middle, FILL) - filled), 2,
                                 f"{where}: filled {run_of(middle, FILL)} px, not {filled}")
            if filled:
                x = LEFT + filled // 2
                for dy in range(8, 12):
                    self.assertColour(shot.at(x, y + dy), FILL, f"{where}: fill row {dy}")
                for dy in (7, 12):
                    self.assertColour(shot.at(x, y + dy), BACKGROUND[dark],
                                      f"{where}: outside the fill, row {dy}")
            if filled < 420:
                x = LEFT + filled + 4
                for dy in (9, 10):
                    self.assertColour(shot.at(x, y + dy), TRACK[dark], f"{where}: track row {dy}")
                for dy in (8, 11):
                    self.assertColour(shot.at(x, y + dy), BACKGROUND[dark],
                                      f"{where}: outside the track, row {dy}")

    def check_kinds(self, shot, dark):
        for row, colour, name in [(5, PAUSED[dark], "paused"), (6, ERROR[dark], "error"),
                                  (7, DISABLED, "disabled")]:
            y = top(row)
            self.assertColour(shot.at(LEFT + 100, y + 9), colour, f"{name} fill")
            self.assertLessEqual(abs(run_of(shot.row(y + 10, LEFT, LEFT + WIDTH), colour) - 211),
                                 2, f"{name}: half the track filled")

    def segment(self, shot):
        """The indeterminate bar's accent pixels along its middle row, as (first, count)."""
        pixels = shot.row(top(4) + 10, LEFT, LEFT + WIDTH)
        self.assertEqual(run_of(pixels, TRACK[self.dark]), 0, "no track under the segment")
        xs = [i for i, p in enumerate(pixels) if near(p, FILL)]
        return (xs[0], len(xs)) if xs else (None, 0)

    def check_motion(self, session, shot):
        first = self.segment(shot)
        fill = run_of(shot.row(top(8) + 10, LEFT, LEFT + WIDTH), FILL)
        segments, fills = {first}, {fill}
        deadline = time.time() + 5
        while (len(segments) < 2 or len(fills) < 2) and time.time() < deadline:
            later = session.shot("-later")
            segments.add(self.segment(later))
            fills.add(run_of(later.row(top(8) + 10, LEFT, LEFT + WIDTH), FILL))
        self.assertGreater(len(segments), 1, "the indeterminate segment runs")
        self.assertTrue(any(0 < n <= 194 for _, n in segments),
                        f"a segment of at most 1/2.2 of the track: {segments}")
        self.assertGreater(len(fills), 1, "the gliding bar changes its length")
        self.assertTrue(all(100 <= n <= 320 for n in fills), f"between 25 and 75 %: {fills}")

    def check_vertical(self, shot, dark):
        pixels = column(shot, 690, top(0), top(0) + 300)
        self.assertLessEqual(abs(run_of(pixels, FILL) - 200), 2, "67 % of 299 px from the top")
        self.assertColour(shot.at(690, top(0) + 100), FILL, "vertical fill")
        self.assertColour(shot.at(689, top(0) + 260), TRACK[dark], "vertical track")
        self.assertColour(shot.at(686, top(0) + 260), BACKGROUND[dark], "beside the track")

    def static_rows(self, shot):
        """The rows of the bars that do not move: the edges where a focus line would show,
        and the fill of the bars that hold still."""
        rows = {}
        for row in range(9):
            still = row not in (4, 8)
            for dy in (0, 1, 10, 18, 19) if still else (0, 1, 18, 19):
                rows[(row, dy)] = shot.row(top(row) + dy, LEFT, LEFT + WIDTH)
        return rows

    def check_input(self, session, shot):
        """A user's Tab and click leave every bar as it was: no focus, no hover look."""
        window = session.display.find_window("Toolkit gallery")
        self.assertIsNotNone(window, "the gallery's window")
        env = session.display.env
        x, y = session.left + LEFT + 60, session.top + top(1) + 10
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"], env=env,
                       check=True)
        subprocess.run(["xdotool", "windowfocus", window], env=env, capture_output=True)
        time.sleep(0.3)
        for _ in range(3):
            subprocess.run(["xdotool", "key", "--delay", "100", "Tab"], env=env, check=True)
            time.sleep(0.2)
        time.sleep(0.5)
        after = session.shot("-input")
        before, now = self.static_rows(shot), self.static_rows(after)
        changed = [where for where in before if before[where] != now[where]]
        self.assertEqual(changed, [], "(bar, row) changed by Tab and a click")

    def check(self, dark):
        self.dark = dark
        with Session("progress", dark) as session:
            shot = session.shot()
            self.assertColour(shot.at(5, 5), BACKGROUND[dark], "host in the theme's background")
            self.check_values(shot, dark)
            self.check_kinds(shot, dark)
            self.check_vertical(shot, dark)
            self.check_motion(session, shot)
            self.check_input(session, shot)

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
