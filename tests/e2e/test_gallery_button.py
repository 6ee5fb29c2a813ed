"""The gallery's button page on screen, light and dark: the body of every kind at rest, the
checked toggles, the disabled greys, the held hover and press colours and the focus line; then a
user's real input through the X server: the mouse over a button lights its hover colour, a
click fires (a swatch turns red and the caption counts), Tab then Space press the next focused
button (another swatch turns green) and Return presses the clicked one. A held press shows the
press colour, and held on the repeating button the clicks count on until the release."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
ACCENT = (50, 170, 255)
NORMAL = {False: (255, 255, 255), True: (38, 38, 38)}
HOVER = {False: (245, 245, 245), True: (48, 48, 48)}
ACCENT_PRESS = {False: (65, 185, 255), True: (35, 155, 240)}
ACCENT_HOVER = {False: (60, 180, 255), True: (40, 160, 245)}
PRESS = {False: (255, 255, 255), True: (33, 33, 33)}
# The pressed caption goes 100/255 of the way to the body at rest.
PRESS_CAPTION = {False: (115, 116, 116), True: (170, 170, 170)}
FOREGROUND = {False: (26, 27, 27), True: (255, 255, 255)}
# The disabled accent body is the accent's grey, 158; its caption (the page background in grey)
# goes 100/255 of the way from there.
DIM_CAPTION = {False: 191, True: 109}
IDLE_SWATCH = (128, 128, 128)
CLICKED = (200, 60, 60)
PRESSED = (60, 160, 60)
COLUMNS = [20, 180, 340, 500]


def origin(row, column):
    return COLUMNS[column], 80 + 55 * row


class ButtonPage(ColourCase):
    def body(self, shot, row, column):
        x, y = origin(row, column)
        return shot.at(x + 70, y + 4)

    def focus_line(self, shot, row, column):
        x, y = origin(row, column)
        return shot.at(x + 70, y)

    def caption(self, shot, row, column):
        x, y = origin(row, column)
        return shot.row(y + 17, x + 10, x + 130)

    def check_rest(self, shot, dark):
        flat = BACKGROUND[dark]
        bodies = {
            (0, 0): (NORMAL[dark], "normal"),
            (0, 1): (ACCENT, "accent"),
            (0, 2): (NORMAL[dark], "toggle, unchecked"),
            (0, 3): (ACCENT, "toggle, checked"),
            (1, 0): (ACCENT, "flat toggle, checked"),
            (1, 1): (NORMAL[dark], "drop-down"),
            (1, 2): (flat, "link"),
            (1, 3): (flat, "flat"),
            (2, 0): (NORMAL[dark], "disabled normal (grey already)"),
            (2, 1): ((158, 158, 158), "disabled accent"),
            (3, 1): (NORMAL[dark], "click me"),
            (5, 0): (HOVER[dark], "held hover"),
            (5, 1): (PRESS[dark], "held press"),
            (5, 2): (ACCENT_HOVER[dark], "held accent hover"),
            (5, 3): (ACCENT_PRESS[dark], "held accent press"),
        }
        for (row, column), (colour, name) in bodies.items():
            self.assertColour(self.body(shot, row, column), colour, f"body of {name}")
        # The normal body stands out from the page by its one-pixel frame and fill.
        x, y = origin(0, 0)
        self.assertColour(shot.at(x + 141, y + 17), BACKGROUND[dark], "right of the button")
        # Captions: the normal one in the foreground, the disabled one dimmed.
        self.assertTrue(any(abs(p[0] - FOREGROUND[dark][0]) < 40 for p in
                            self.caption(shot, 0, 0)), "normal caption ink")
        dim = self.caption(shot, 2, 1)
        grey = DIM_CAPTION[dark]
        self.assertTrue(any(abs(p[0] - grey) <= 6 and abs(p[2] - grey) <= 6 for p in dim),
                        f"disabled accent caption {grey}")
        pressed = PRESS_CAPTION[dark]
        self.assertTrue(any(abs(p[0] - pressed[0]) <= 8 and abs(p[2] - pressed[2]) <= 8
                            for p in self.caption(shot, 5, 1)), f"pressed caption {pressed}")
        # The link's caption is in the accent colour.
        self.assertTrue(any(abs(p[2] - ACCENT[2]) <= 30 and p[0] < 150
                            for p in self.caption(shot, 1, 2)), "link caption in the accent")

    def xdotool(self, session, *args):
        subprocess.run(["xdotool", *args], env=session.display.env, check=True,
                       capture_output=True)

    def screen(self, session, row, column, dx=70, dy=17):
        x, y = origin(row, column)
        return str(session.left + x + dx), str(session.top + y + dy)

    def wait_for(self, session, suffix, test, seconds=3):
        deadline = time.time() + seconds
        while True:
            shot = session.shot(suffix)
            if test(shot) or time.time() > deadline:
                return shot
            time.sleep(0.2)

    def check_input(self, session, shot, dark):
        window = session.display.find_window("Toolkit gallery")
        self.assertIsNotNone(window, "the gallery's window")
        swatch_y = 80 + 55 * 4 + 10
        self.assertColour(shot.at(COLUMNS[1] + 70, swatch_y), IDLE_SWATCH, "click swatch idle")
        self.assertColour(shot.at(COLUMNS[2] + 70, swatch_y), IDLE_SWATCH, "press swatch idle")
        self.assertColour(self.focus_line(shot, 3, 0), FOREGROUND[dark], "focus line shown")
        self.assertColour(self.focus_line(shot, 3, 2), BACKGROUND[dark], "no focus line yet")

        # Hover: the mouse over the normal button.
        self.xdotool(session, "mousemove", *self.screen(session, 0, 0))
        hovered = self.wait_for(session, "-hover",
                                lambda s: self.body(s, 0, 0) == HOVER[dark])
        self.assertColour(self.body(hovered, 0, 0), HOVER[dark], "hover body")
        self.assertColour(self.body(hovered, 0, 1), ACCENT, "the accent one stays")

        # Keyboard: Tab moves the focus to "Press me", Space presses it.
        self.xdotool(session, "windowfocus", window)
        time.sleep(0.3)
        self.xdotool(session, "key", "Tab")
        tabbed = self.wait_for(session, "-tab",
                               lambda s: self.focus_line(s, 3, 2) == FOREGROUND[dark])
        self.assertColour(self.focus_line(tabbed, 3, 2), FOREGROUND[dark], "focus moved")
        self.assertColour(self.focus_line(tabbed, 3, 0), BACKGROUND[dark], "focus line gone")
        self.xdotool(session, "key", "space")
        pressed = self.wait_for(session, "-space",
                                lambda s: s.at(COLUMNS[2] + 70, swatch_y) == PRESSED)
        self.assertColour(pressed.at(COLUMNS[2] + 70, swatch_y), PRESSED, "space pressed it")
        self.assertColour(pressed.at(COLUMNS[1] + 70, swatch_y), IDLE_SWATCH, "only that one")

        # Mouse: a click on "Click me" fires once and the caption counts.
        before = self.caption(pressed, 3, 1)
        self.xdotool(session, "mousemove", *self.screen(session, 3, 1), "click", "1")
        clicked = self.wait_for(session, "-click",
                                lambda s: s.at(COLUMNS[1] + 70, swatch_y) == CLICKED
                                and self.body(s, 3, 1) == HOVER[dark])
        self.assertColour(clicked.at(COLUMNS[1] + 70, swatch_y), CLICKED, "the click fired")
        self.assertNotEqual(self.caption(clicked, 3, 1), before, "caption changed")
        self.assertColour(self.body(clicked, 3, 1), HOVER[dark], "hovered after the click")

        # Enter presses the button the click focused: the caption counts once more.
        once = self.caption(clicked, 3, 1)
        self.xdotool(session, "key", "Return")
        entered = self.wait_for(session, "-return", lambda s: self.caption(s, 3, 1) != once)
        self.assertNotEqual(self.caption(entered, 3, 1), once, "Return clicked it")

        # A disabled button takes no click: its body and caption stay.
        dim = self.caption(clicked, 2, 1)
        self.xdotool(session, "mousemove", *self.screen(session, 2, 1), "click", "1")
        time.sleep(0.5)
        after = session.shot("-disabled")
        self.assertColour(self.body(after, 2, 1), (158, 158, 158), "disabled, no hover")
        self.assertEqual(self.caption(after, 2, 1), dim, "disabled caption unchanged")

    def check_press_and_repeat(self, session, dark):
        """A held mouse button shows the press colour; held on the repeating one it counts."""
        self.xdotool(session, "mousemove", *self.screen(session, 0, 1), "mousedown", "1")
        held = self.wait_for(session, "-press",
                             lambda s: self.body(s, 0, 1) == ACCENT_PRESS[dark])
        self.assertColour(self.body(held, 0, 1), ACCENT_PRESS[dark], "accent pressed")
        self.xdotool(session, "mouseup", "1")

        before = self.caption(held, 3, 3)
        self.xdotool(session, "mousemove", *self.screen(session, 3, 3), "mousedown", "1")
        time.sleep(1.5)
        self.xdotool(session, "mouseup", "1")
        time.sleep(0.3)
        released = session.shot("-repeat")
        counted = self.caption(released, 3, 3)
        self.assertNotEqual(counted, before, "held, the button repeated its click")
        time.sleep(0.5)
        self.assertEqual(self.caption(session.shot("-repeat-after"), 3, 3), counted,
                         "released, the count stays")

    def check(self, dark):
        # The scenario outlasts the gallery's usual 15 s on a loaded machine.
        with Session("button", dark, close_after=40000) as session:
            shot = session.shot()
            self.assertColour(shot.at(5, 5), BACKGROUND[dark], "host in the theme's background")
            self.check_rest(shot, dark)
            self.check_input(session, shot, dark)
            self.check_press_and_repeat(session, dark)

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
