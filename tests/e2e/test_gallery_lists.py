"""The gallery's scrollbar and list page on screen, light and dark: thumbs of open bars at 0, 50
and 100 and of a shrunk one, a list's rows, and a user who clicks a row, moves over another,
turns the wheel a notch and presses Down, Home, Page Down, End and Page Up, sent with xdotool."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
INTERIOR = {False: (251, 251, 251), True: (43, 43, 43)}
THUMB = {False: (176, 176, 176), True: (118, 118, 118)}
ACCENT = (50, 170, 255)
LIST_LEFT, LIST_TOP = 380, 80


def blend(a, b, amount):
    return tuple(x + int((y - x) * amount / 255) for x, y in zip(a, b))


def hover(dark):
    return blend(INTERIOR[dark], ACCENT, 35)


def selected(dark):
    return blend(INTERIOR[dark], ACCENT, 75)


def row_top(i, scroll=0):
    return 48 * i - scroll


class ListsPage(ColourCase):
    def check_bars(self, shot, dark):
        # Vertical bars at x 20, 50, 80 over 0, 50, 100: thumb rows 15..55, 89..129, 164..204.
        for left, thumb_top in [(20, 15), (50, 89), (80, 164)]:
            where = f"vertical bar at {left}"
            for dy in (2, 20, 38):
                self.assertColour(shot.at(left + 6, 80 + thumb_top + dy), THUMB[dark],
                                  f"{where}: thumb row {thumb_top + dy}")
            for dy in (-4, 44):
                self.assertColour(shot.at(left + 6, 80 + thumb_top + dy), INTERIOR[dark],
                                  f"{where}: track beside the thumb")
            self.assertColour(shot.at(left + 1, 80 + 110), INTERIOR[dark], f"{where}: track edge")
        self.assertColour(shot.at(110 + 6, 80 + 15 + 57 + 10), THUMB[dark], "page 10: 20 px")
        self.assertColour(shot.at(110 + 6, 80 + 15 + 57 + 24), INTERIOR[dark], "page 10 ends")
        # The shrunk bar: no track, a thin thumb on the far side of its band.
        self.assertColour(shot.at(170 + 7, 80 + 89 + 20), THUMB[dark], "shrunk thumb")
        self.assertColour(shot.at(170 + 4, 80 + 89 + 20), BACKGROUND[dark], "shrunk near half")
        self.assertColour(shot.at(170 + 6, 80 + 8), BACKGROUND[dark], "shrunk: no arrow")
        for top, thumb_left in [(330, 15), (360, 89), (390, 164)]:
            self.assertColour(shot.at(20 + thumb_left + 20, top + 6), THUMB[dark],
                              f"horizontal bar at {top}: thumb")
            self.assertColour(shot.at(20 + thumb_left + 44, top + 6), INTERIOR[dark],
                              f"horizontal bar at {top}: track")

    def list_at(self, shot, y):
        return shot.at(LIST_LEFT + 200, LIST_TOP + y)

    def check_rows(self, shot, dark):
        for i in range(5):
            self.assertColour(self.list_at(shot, row_top(i) + 3), INTERIOR[dark], f"row {i}")
            self.assertColour(self.list_at(shot, row_top(i) + 44), BACKGROUND[dark],
                              f"gap below row {i}")
        # The list's own bar, shrunk while the mouse is away: a thin 40 px thumb, no track.
        self.assertColour(shot.at(LIST_LEFT + 345, LIST_TOP + 35), THUMB[dark], "list's thumb")
        self.assertColour(shot.at(LIST_LEFT + 340, LIST_TOP + 35), BACKGROUND[dark],
                          "no track while shrunk")

    def xdo(self, session, *args):
        subprocess.run(["xdotool", *args], env=session.display.env, check=True)

    def check_input(self, session, dark):
        x = str(session.left + LIST_LEFT + 200)
        screen_y = lambda y: str(session.top + LIST_TOP + y)  # noqa: E731
        self.xdo(session, "mousemove", x, screen_y(row_top(1) + 20), "click", "1")
        self.xdo(session, "mousemove", x, screen_y(row_top(3) + 20))
        time.sleep(0.5)
        shot = session.shot("-clicked")
        self.assertColour(self.list_at(shot, row_top(1) + 3), selected(dark), "clicked row 1")
        self.assertColour(self.list_at(shot, row_top(3) + 3), hover(dark), "hovered row 3")
        self.assertColour(self.list_at(shot, row_top(2) + 3), INTERIOR[dark], "row 2 at rest")

        self.xdo(session, "click", "5")
        time.sleep(0.3)
        early = session.shot("-wheel-early")
        time.sleep(1.5)
        shot = session.shot("-wheel")
        # One notch: 3 lines of 25 px. Row 1 (48..88) now shows at 10, row 0 is gone.
        self.assertColour(self.list_at(shot, 10), selected(dark), "row 1 after 75 px")
        self.assertColour(self.list_at(shot, 16), BACKGROUND[dark], "gap after row 1")
        self.assertNotEqual(self.list_at(early, 10), INTERIOR[dark], "the glide has begun")
        # The pointer stayed; the rows moved: row 3 is no longer under it (a gap is).
        self.assertColour(self.list_at(shot, row_top(3, 75) + 10), INTERIOR[dark],
                          "row 3 no longer hovered")

        window = session.display.find_window("Toolkit gallery")
        self.assertIsNotNone(window, "the gallery's window")
        subprocess.run(["xdotool", "windowfocus", window], env=session.display.env,
                       capture_output=True)
        time.sleep(0.3)
        self.xdo(session, "key", "Down")
        time.sleep(0.5)
        shot = session.shot("-down")
        self.assertColour(self.list_at(shot, row_top(2, 75) + 20), selected(dark), "Down: row 2")
        self.assertNotEqual(self.list_at(shot, 5), selected(dark), "row 1 let go")
        self.xdo(session, "key", "Home")
        time.sleep(0.5)
        shot = session.shot("-home")
        self.assertColour(self.list_at(shot, 10), selected(dark), "Home: row 0, in view")
        self.assertColour(self.list_at(shot, row_top(2) + 10), INTERIOR[dark], "row 2 let go")
        # A page is the client height, 238 px: Page Down from row 0 reaches row 4, End the last
        # row at the bottom (scrolled by 48 * 39 + 40 - 238), Page Up from there row 35.
        for key, row, scroll in [("Next", 4, 0), ("End", 39, 1674), ("Prior", 35, 1674)]:
            self.xdo(session, "key", key)
            time.sleep(0.5)
            shot = session.shot("-" + key)
            self.assertColour(self.list_at(shot, row_top(row, scroll) + 20), selected(dark),
                              f"{key}: row {row}")

        # A disabled list takes no click, and no key after it.
        self.xdo(session, "mousemove", str(session.left + 600), str(session.top + 350 + 20),
                 "click", "1")
        time.sleep(0.3)
        self.xdo(session, "key", "Down")
        time.sleep(0.5)
        shot = session.shot("-disabled")
        for row in (0, 1):
            self.assertColour(shot.at(700, 350 + row_top(row) + 3), INTERIOR[dark],
                              f"disabled row {row} not chosen")

    def check_drag(self, session, dark):
        """The first bar's thumb, grabbed in its middle and carried to the track's end."""
        x = str(session.left + 26)
        self.xdo(session, "mousemove", x, str(session.top + 80 + 35), "mousedown", "1")
        time.sleep(0.2)
        self.xdo(session, "mousemove", x, str(session.top + 80 + 120))
        time.sleep(0.2)
        self.xdo(session, "mousemove", x, str(session.top + 80 + 204))
        time.sleep(0.2)
        self.xdo(session, "mouseup", "1")
        self.xdo(session, "mousemove", "5", "5")
        time.sleep(0.5)
        shot = session.shot("-dragged")
        for y in (166, 184, 202):
            self.assertColour(shot.at(26, 80 + y), THUMB[dark], f"dragged thumb row {y}")
        for y in (20, 50, 160):
            self.assertColour(shot.at(26, 80 + y), INTERIOR[dark], f"track row {y} left")

    def check(self, dark):
        # The scenario outlasts the gallery's usual 15 s on a loaded machine.
        with Session("lists", dark, close_after=40000) as session:
            # Away from the page, wherever an earlier run left the pointer.
            self.xdo(session, "mousemove", "5", "5")
            time.sleep(0.5)
            shot = session.shot()
            self.assertColour(shot.at(5, 5), BACKGROUND[dark], "host in the theme's background")
            self.check_bars(shot, dark)
            self.check_rows(shot, dark)
            self.check_drag(session, dark)
            self.check_input(session, dark)

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
