"""The gallery's toolkit form in a window of its own, light and dark: its title bar in the
theme's colours with the caption and the close box, the smoke that dims the whole window and
clears again, and real input with no window manager: dragged by its title bar it moves,
both the close box and Alt+F4 close it, Alt+Space opens its window menu, and its own title
bar buttons click (the disabled one does not) without dragging the window."""

import os
import queue
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
from gallery_shot import ColourCase, Session, pixel  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
CONTENT = {False: (251, 251, 251), True: (43, 43, 43)}
TITLE = "Toolkit form"


def dimmed(colour):
    return tuple(c * 105 // 255 for c in colour)


def near(a, b, tolerance=3):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class FormWindow:
    """The gallery's form page: the toolkit form's window and what the gallery says of it."""

    def __init__(self, dark):
        self.session = Session("form", dark, settle=0.3)
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()
        words = self.line("fxform")
        self.left, self.top, self.width, self.height = (int(w) for w in words[1:5])

    def read(self):
        for line in self.session.process.stdout:
            self.lines.put(line.split())

    def line(self, word, timeout=15):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                words = self.lines.get(timeout=0.2)
            except queue.Empty:
                continue
            if words[:1] == [word]:
                return words
        raise AssertionError(f"the gallery did not say '{word}'")

    def closed(self, timeout=10):
        try:
            return self.line("fxform", timeout)[1:2] == ["closed"]
        except AssertionError:
            return False

    def at(self, path, x, y):
        return pixel(path, self.left + x, self.top + y)

    def shot(self, suffix=""):
        return self.session.shot(suffix).path

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.session.display.env,
                              capture_output=True, text=True, check=True).stdout

    def geometry(self):
        window = self.session.display.find_window(TITLE, timeout=5)
        out = self.xdotool("getwindowgeometry", window)
        position = out.split("Position:")[1].split()[0]
        return tuple(int(v) for v in position.split(","))

    def visible(self):
        found = subprocess.run(["xdotool", "search", "--onlyvisible", "--name", f"^{TITLE}$"],
                               env=self.session.display.env, capture_output=True, text=True)
        return bool(found.stdout.split())

    def close(self):
        self.session.close()

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.close()


class FormPage(ColourCase):
    def check_chrome(self, form, path, dark):
        bg, fg_dark = BACKGROUND[dark], not dark
        self.assertColour(form.at(path, 200, 10), bg, "title bar")
        self.assertColour(form.at(path, 6, 200), bg, "form around the content")
        self.assertColour(form.at(path, 200, 250), CONTENT[dark], "content layout")
        caption = [form.at(path, x, 16) for x in range(12, 90, 2)]
        ink = [p for p in caption if max(abs(a - b) for a, b in zip(p, bg)) > 60]
        self.assertTrue(ink, "the caption is written in the title bar")
        box = [form.at(path, form.width - 23 + d, 16 + d) for d in range(-4, 5)]
        strongest = max(box, key=lambda p: abs(p[0] - bg[0]))
        self.assertGreater(abs(strongest[0] - bg[0]), 60, f"the close box's cross: {box}")
        self.assertEqual(strongest[0] < bg[0], fg_dark, "the cross in the foreground colour")

    def check_smoke(self, form, dark):
        expected = dimmed(CONTENT[dark])
        deadline = time.monotonic() + 8
        seen = None
        while time.monotonic() < deadline:
            path = form.shot("-smoke")
            seen = form.at(path, 200, 250)
            if near(seen, expected):
                break
        self.assertTrue(near(seen, expected), f"dimmed to {expected}, saw {seen}")
        self.assertTrue(near(form.at(path, 200, 10), dimmed(BACKGROUND[dark])),
                        "the title bar is dimmed too")
        deadline = time.monotonic() + 8
        while time.monotonic() < deadline:
            path = form.shot("-clear")
            seen = form.at(path, 200, 250)
            if near(seen, CONTENT[dark], 1):
                break
        self.assertColour(seen, CONTENT[dark], "clear again", 1)
        self.check_chrome(form, path, dark)

    def check(self, dark):
        with FormWindow(dark) as form:
            time.sleep(0.6)
            self.check_chrome(form, form.shot(), dark)
            self.check_smoke(form, dark)

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)

    def test_drag_by_the_title_bar_then_the_close_box(self):
        with FormWindow(True) as form:
            time.sleep(6)  # past the smoke
            x, y = form.left + 150, form.top + 15
            self.assertEqual(form.geometry(), (form.left, form.top))
            form.xdotool("mousemove", str(x), str(y), "mousedown", "1", "mousemove",
                         str(x - 40), str(y + 60), "mousemove", str(x - 100), str(y + 200),
                         "mouseup", "1")
            time.sleep(1)
            self.assertEqual(form.geometry(), (form.left - 100, form.top + 200))
            form.left, form.top = form.left - 100, form.top + 200
            path = form.shot("-moved")
            self.assertColour(form.at(path, 200, 250), CONTENT[True], "painted at its new place")
            # A double click on the title bar maximises, and one more restores.
            form.xdotool("mousemove", str(form.left + 150), str(form.top + 15), "click",
                         "--repeat", "2", "--delay", "80", "1")
            time.sleep(1)
            self.assertLessEqual(form.geometry()[0], 0, "maximised")
            path = form.shot("-maximised")
            self.assertColour(pixel(path, 600, 16), BACKGROUND[True], "one close box, at the right")
            self.assertColour(pixel(path, 1280 - 23, 10), BACKGROUND[True], "beside the cross")
            form.xdotool("mousemove", "600", "15", "click", "--repeat", "2", "--delay", "80", "1")
            time.sleep(1)
            self.assertEqual(form.geometry(), (form.left, form.top), "restored")
            form.xdotool("mousemove", str(form.left + form.width - 23), str(form.top + 16),
                         "click", "1")
            self.assertTrue(form.closed(), "the close box closes the form")
            time.sleep(0.5)
            self.assertFalse(form.visible(), "the window is gone")

    def test_its_own_title_bar_buttons_click_and_do_not_drag(self):
        with FormWindow(False) as form:
            time.sleep(6)  # past the smoke
            # Star, Help (56 wide), bin (disabled), then the three system boxes.
            right = form.width - 3 * 46
            centres = {"bin": right - 23, "help": right - 46 - 28, "star": right - 46 - 56 - 23}
            y = form.top + 16
            for name in ("star", "bin", "help"):
                form.xdotool("mousemove", str(form.left + centres[name]), str(y), "click", "1")
                time.sleep(0.3)
            self.assertEqual(form.line("fxform")[1:], ["button", "0"])
            self.assertEqual(form.line("fxform")[1:], ["button", "1"], "the bin said nothing")
            x = form.left + centres["star"]
            form.xdotool("mousemove", str(x), str(y), "mousedown", "1", "mousemove",
                         str(x + 40), str(y + 60), "mouseup", "1")
            time.sleep(1)
            self.assertEqual(form.geometry(), (form.left, form.top), "a button is no caption")
            self.assertTrue(form.visible())

    def test_alt_f4_closes_it(self):
        with FormWindow(False) as form:
            time.sleep(6)
            window = form.session.display.find_window(TITLE)
            form.xdotool("windowfocus", window, "key", "alt+F4")
            self.assertTrue(form.closed(), "Alt+F4 closes the form")
            time.sleep(0.5)
            self.assertFalse(form.visible(), "the window is gone")

    def test_alt_space_opens_the_window_menu_whose_close_closes(self):
        with FormWindow(True) as form:
            time.sleep(6)
            window = form.session.display.find_window(TITLE)
            form.xdotool("windowfocus", window, "key", "alt+space")
            time.sleep(1)
            path = form.shot("-menu")
            # The menu is drawn in the system's light colours, below the title bar's left.
            below = form.at(path, 20, 32 + 8)
            self.assertGreater(min(below), 150, f"a window menu below the title bar: {below}")
            self.assertColour(form.at(path, 300, 250), CONTENT[True], "the form beside it")
            form.xdotool("key", "c")
            self.assertTrue(form.closed(), "its Close closes the form")
            time.sleep(0.5)
            self.assertFalse(form.visible(), "the window is gone")


if __name__ == "__main__":
    unittest.main()
