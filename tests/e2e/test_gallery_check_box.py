"""The gallery's check box page on screen, light and dark: the box colours of each state and
interaction, the tick cut out of the box, disabled gray, the focus line; and boxes driven by real
input: Space on the focused box, Tab then Space on the next, Shift+Tab back, a click, Space on
the clicked box, a click on a disabled box."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
FOREGROUND = {False: (26, 27, 27), True: (255, 255, 255)}
ACCENT = (50, 170, 255)
HOVER = (75, 195, 255)
PRESS = (25, 145, 230)
GRAY = (128, 128, 128)

# Left and top of the boxes (200 x 30), client coordinates.
STATES = {"unchecked": (20, 70), "checked": (20, 110), "grayed": (20, 150), "hover": (20, 190),
          "pressed": (20, 230), "disabled": (20, 270), "disabled checked": (20, 310)}
CLICK, DISABLED, FOCUSED, NEXT = (530, 70), (530, 110), (530, 150), (530, 190)
BAND = 33  # the box band: the glyph (21 px at 16 points) and 6 px either side


def distance(a, b):
    return sum(abs(x - y) for x, y in zip(a, b))


def fill_point(box):
    """Inside the box glyph, above the check mark."""
    return box[0] + BAND // 2, box[1] + 7


def tick_points(box):
    """Around the corner of the check mark, where it is cut out of the box."""
    x, y = box[0] + 14, box[1] + 18
    return [(x + dx, y + dy) for dx in (-1, 0, 1) for dy in (-1, 0, 1)]


def centre(box):
    return box[0] + BAND // 2, box[1] + 15


class CheckBoxPage(ColourCase):
    def assertTicked(self, shot, box, dark, where):
        nearest = min((shot.at(*p) for p in tick_points(box)),
                      key=lambda p: distance(p, BACKGROUND[dark]))
        self.assertColour(nearest, BACKGROUND[dark], f"{where}: the tick", 30)

    def assertUnticked(self, shot, box, dark, where):
        self.assertColour(shot.at(*fill_point(box)), BACKGROUND[dark], f"{where}: an empty box")
        outline = min((shot.at(box[0] + x, box[1] + 15) for x in range(4, 12)),
                      key=lambda p: distance(p, FOREGROUND[dark]))
        # An anti-aliased stroke under two pixels wide: no pixel is covered in full.
        self.assertColour(outline, FOREGROUND[dark], f"{where}: the outline", 45)

    def check_states(self, shot, dark):
        self.assertColour(shot.at(5, 5), BACKGROUND[dark], "host in the theme's background")
        self.assertUnticked(shot, STATES["unchecked"], dark, "unchecked")
        for name, colour in (("checked", ACCENT), ("hover", HOVER), ("pressed", PRESS)):
            box = STATES[name]
            self.assertColour(shot.at(*fill_point(box)), colour, f"{name}: the box")
            self.assertTicked(shot, box, dark, name)

        grayed = STATES["grayed"]
        self.assertColour(shot.at(*fill_point(grayed)), ACCENT, "grayed: the box")
        x, y = centre(grayed)
        self.assertColour(shot.at(x, y), BACKGROUND[dark], "grayed: the bar", 12)
        self.assertColour(shot.at(grayed[0] + 14, grayed[1] + 19), ACCENT, "grayed: no tick")

        disabled = STATES["disabled checked"]
        self.assertColour(shot.at(*fill_point(disabled)), GRAY, "disabled: a gray box")
        self.assertTicked(shot, disabled, dark, "disabled")
        caption = min((shot.at(disabled[0] + x, disabled[1] + 15) for x in range(40, 120)),
                      key=lambda p: distance(p, GRAY))
        self.assertColour(caption, GRAY, "disabled: a gray caption", 16)

    def assertFocusLine(self, shot, box, dark, present):
        x = box[0] + 100
        line = [shot.at(x, box[1] + dy) for dy in (0, 1)]
        found = any(distance(p, FOREGROUND[dark]) < 60 for p in line)
        self.assertEqual(found, present, f"focus line on the box at {box}: {line}")

    def drive(self, session, shot, dark):
        display = session.display
        window = display.find_window("Toolkit gallery")
        self.assertIsNotNone(window, "the gallery's window")

        def xdotool(*args):
            subprocess.run(["xdotool", *args], env=display.env, check=True, capture_output=True)

        def key(name):
            xdotool("windowfocus", "--sync", window)
            xdotool("key", name)
            time.sleep(1.0)  # the tick takes 20 timer ticks
            return session.shot(f"-{name.replace('+', '-')}")

        def click(box):
            x, y = centre(box)
            xdotool("mousemove", str(session.left + x), str(session.top + y), "click", "1")
            time.sleep(1.0)
            return session.shot(f"-click-{box[1]}")

        self.assertFocusLine(shot, FOCUSED, dark, True)
        self.assertUnticked(shot, FOCUSED, dark, "before Space")
        shot = key("space")
        self.assertColour(shot.at(*fill_point(FOCUSED)), ACCENT, "Space checks the focused box")
        self.assertTicked(shot, FOCUSED, dark, "after Space")
        self.assertUnticked(shot, NEXT, dark, "the next box before Tab")

        key("Tab")
        shot = key("space")
        self.assertColour(shot.at(*fill_point(NEXT)), ACCENT, "Tab, Space checks the next box")
        self.assertFocusLine(shot, NEXT, dark, True)
        self.assertFocusLine(shot, FOCUSED, dark, False)
        self.assertColour(shot.at(*fill_point(FOCUSED)), ACCENT, "the first box stays checked")
        shot = key("shift+Tab")
        self.assertFocusLine(shot, FOCUSED, dark, True)
        self.assertFocusLine(shot, NEXT, dark, False)

        self.assertUnticked(shot, CLICK, dark, "before the click")
        shot = click(CLICK)
        self.assertColour(shot.at(*fill_point(CLICK)), HOVER, "a click checks the box under "
                          "the mouse, in the hover colour")
        self.assertTicked(shot, CLICK, dark, "after the click")
        self.assertFocusLine(shot, NEXT, dark, False)  # the press moved the focus, unlined

        shot = key("space")
        self.assertColour(shot.at(*fill_point(CLICK)), BACKGROUND[dark],
                          "Space unchecks the clicked box, which took the focus")
        self.assertColour(shot.at(*fill_point(NEXT)), ACCENT, "and no other")

        shot = click(DISABLED)
        self.assertColour(shot.at(*fill_point(DISABLED)), BACKGROUND[dark],
                          "a click on a disabled box does nothing")

    def check(self, dark):
        with Session("check_box", dark, close_after=60000) as session:
            shot = session.shot()
            self.check_states(shot, dark)
            self.drive(session, shot, dark)

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
