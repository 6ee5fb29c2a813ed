"""The gallery's menu page on screen, light and dark, driven through the X server: a real right
click opens the context menu at the cursor over a blurred, tinted picture of the page, with
its corners cut clean; hovering "More" opens its sub-menu beside it; a click on a sub-item runs
it (the swatch turns yellow) and closes the chain; a click outside closes the menu; the
keyboard walks past the disabled item to run "Large"; the drop-down button's menu of three
items and a separator opens below it, 116 pixels tall; resting on the hint button shows the
themed tooltip with its text."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
SWATCH_IDLE = (128, 128, 128)
SUB_ONE = (200, 200, 60)
LARGE = (60, 120, 200)
COPY = (200, 60, 200)
TARGET = (100, 120)  # client point of the right click, on the "Right-click here" button
EDIT = (300, 80, 160, 35)  # the drop-down button
HINTED = (380, 182)  # on the hint button
SWATCH = (90, 410)


# The button under the cursor, somewhere in its hover transition when the picture is taken.
BUTTON = {False: (240, 255), True: (36, 62)}


def tinted(under, dark):
    """A flat grey under the menu, blurred and tinted: white at 200 of 255, or black at 75."""
    return under * 180 // 255 if dark else (under * 55 + 255 * 200) // 255


def menu_colour(pixel, dark, under=None):
    low, high = (BACKGROUND[dark][0],) * 2 if under is None else under
    return all(tinted(low, dark) - 4 <= c <= tinted(high, dark) + 4 for c in pixel)


def pinkish(pixel):
    r, g, b = pixel
    return r > 90 and b > 170 and g < r - 40


class MenuPage(ColourCase):
    def xdotool(self, session, *args):
        subprocess.run(["xdotool", *map(str, args)], env=session.display.env, check=True,
                       capture_output=True)

    def move(self, session, x, y):
        self.xdotool(session, "mousemove", session.left + x, session.top + y)

    def wait_for(self, session, suffix, test, seconds=4):
        deadline = time.time() + seconds
        while True:
            shot = session.shot(suffix)
            if test(shot) or time.time() > deadline:
                return shot
            time.sleep(0.2)

    def open_context_menu(self, session, dark, suffix):
        self.move(session, *TARGET)
        time.sleep(0.2)
        self.xdotool(session, "click", 3)
        x, y = TARGET
        under = BUTTON[dark]
        # Until the opening animation has shown the whole menu: on a busy machine it runs late.
        return self.wait_for(session, suffix,
                             lambda s: menu_colour(s.at(x + 110, y + 22), dark, under) and
                             menu_colour(s.at(x + 110, y + 100), dark))

    def check_context_menu(self, session, dark):
        x, y = TARGET
        shot = self.open_context_menu(session, dark, "-menu")
        self.assertTrue(menu_colour(shot.at(x + 110, y + 22), dark, BUTTON[dark]),
                        f"menu at the cursor over the button: {shot.at(x + 110, y + 22)}")
        self.assertTrue(menu_colour(shot.at(x + 110, y + 100), dark),
                        f"menu over the page: {shot.at(x + 110, y + 100)}")
        above = shot.at(x + 110, y - 6)
        self.assertTrue(all(BUTTON[dark][0] <= c <= BUTTON[dark][1] for c in above),
                        f"the button above the cursor: {above}")
        # The top-left corner is cut: the page shows through, and no blend of the key is left.
        corner = shot.row(y, x, x + 16) + shot.row(y + 3, x, x + 16) + shot.row(y + 8, x, x + 8)
        self.assertFalse(any(pinkish(p) for p in corner), f"key colour fringe: {corner}")
        self.assertNotEqual(shot.at(x, y), shot.at(x + 110, y + 22), "corner not painted")

        # Hover over "More" (rows: 5 + 35 + 35 + 1 + 35 + 35 = 146 to 181) opens the sub-menu.
        self.move(session, x + 60, y + 163)
        width = self.menu_width(shot, x, y + 100, dark)
        spot = (x + width + 150, y + 146 + 22)
        sub = self.wait_for(session, "-sub", lambda s: menu_colour(s.at(*spot), dark))
        self.assertTrue(menu_colour(sub.at(*spot), dark), "sub-menu beside its item")
        # Into the sub-menu and a click on "Sub one": it runs, and the chain closes.
        self.move(session, x + width - 2, y + 163)
        self.move(session, x + width + 40, y + 163)
        time.sleep(0.3)
        self.xdotool(session, "click", 1)
        done = self.wait_for(session, "-sub-click", lambda s: s.at(*SWATCH) == SUB_ONE)
        self.assertColour(done.at(*SWATCH), SUB_ONE, "the sub-item ran")
        self.assertColour(done.at(*spot), BACKGROUND[dark], "the sub-menu closed")
        self.assertColour(done.at(x + 110, y + 100), BACKGROUND[dark], "the menu closed")

    def menu_width(self, shot, x, y, dark):
        row = shot.row(y, x, x + 400)
        inside = [i for i, p in enumerate(row) if menu_colour(p, dark)]
        return max(inside) + 1 if inside else 215

    def check_click_outside_and_keys(self, session, dark):
        x, y = TARGET
        self.open_context_menu(session, dark, "-again")
        self.move(session, 600, 330)
        self.xdotool(session, "click", 1)
        time.sleep(0.6)
        closed = session.shot("-outside")
        self.assertColour(closed.at(x + 110, y + 160), BACKGROUND[dark], "closed by the click")
        self.assertColour(closed.at(*SWATCH), SUB_ONE, "the click outside ran nothing")

        # End lands on "More" (the disabled last item is skipped), Up on "Large", Return runs it.
        self.open_context_menu(session, dark, "-keys")
        for key in ("End", "Up", "Return"):
            self.xdotool(session, "key", key)
            time.sleep(0.15)
        keyed = self.wait_for(session, "-keyed", lambda s: s.at(*SWATCH) == LARGE)
        self.assertColour(keyed.at(*SWATCH), LARGE, "the keyboard ran Large")
        # The next click is for the drop-down button; on a loaded machine the menu that Return
        # closes can still be on the screen, and a click then only closes it.
        gone = self.wait_for(session, "-keyed-closed",
                             lambda s: not menu_colour(s.at(x + 110, y + 100), dark))
        self.assertColour(gone.at(x + 110, y + 100), BACKGROUND[dark], "Return closed the menu")

    def check_drop_down(self, session, dark):
        left, top, width, height = EDIT
        self.move(session, left + 60, top + 17)
        time.sleep(0.3)  # the button takes the hover first, as for the item click below
        self.xdotool(session, "click", 1)
        below = top + height + 5
        def rows_of(s):
            column = [s.at(left + 190, yy) for yy in range(below - 4, below + 124)]
            return sum(1 for p in column if menu_colour(p, dark))

        shot = self.wait_for(session, "-drop", lambda s: rows_of(s) >= 110)
        rows = rows_of(shot)
        # 116 in all: the border rows at the top and bottom are drawn in the accent.
        self.assertGreaterEqual(rows, 110, f"menu height {rows}")
        self.assertLessEqual(rows, 116, f"menu height {rows}")
        self.move(session, left + 60, below + 22)
        time.sleep(0.3)
        self.xdotool(session, "click", 1)
        done = self.wait_for(session, "-copy", lambda s: s.at(*SWATCH) == COPY)
        self.assertColour(done.at(*SWATCH), COPY, "Copy ran")

    def check_tooltip(self, session, dark):
        x, y = HINTED
        self.move(session, x + 200, y + 100)
        before = session.shot("-before-hint")
        band = (y + 22, y + 60)
        self.move(session, x, y)

        def inked(shot):
            for yy in range(band[0], band[1], 3):
                if any(max(abs(a - b) for a, b in zip(p, BACKGROUND[dark])) > 100
                       for p in shot.row(yy, x, x + 250)):
                    return True
            return False

        self.assertFalse(inked(before), "nothing below the button before the hover")
        shown = self.wait_for(session, "-hint", inked, seconds=3)
        self.assertTrue(inked(shown), "the tooltip's text below the cursor")

    def check(self, dark):
        with Session("menus", dark, close_after=60000) as session:
            shot = session.shot()
            self.assertColour(shot.at(5, 5), BACKGROUND[dark], "host in the theme's background")
            self.assertColour(shot.at(*SWATCH), SWATCH_IDLE, "swatch idle")
            self.check_context_menu(session, dark)
            self.check_click_outside_and_keys(session, dark)
            self.check_drop_down(session, dark)
            self.check_tooltip(session, dark)

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
