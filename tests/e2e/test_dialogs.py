"""Toolkit dialogs with real input under Xvfb: the gallery's questions answered by a click, by
Enter, by Escape and by Alt+F4, each giving its own answer, and the icon dialog's buttons by
index (that dialog shows the application's icon in its title bar); the uninstaller's help
started without a console shows in a toolkit dialog, light and dark."""

import os
import queue
import shutil
import subprocess
import sys
import threading
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from gallery_shot import ColourCase, Session, Shot, pixel  # noqa: E402

BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
CONTENT = {False: (251, 251, 251), True: (43, 43, 43)}
TITLE = "Gallery dialog"


def differs(a, b, by=40):
    return max(abs(x - y) for x, y in zip(a, b)) > by


class DialogRun:
    """The gallery's dialog page: the dialogs it opens and the answers it prints."""

    def __init__(self, dark):
        self.session = Session("dialogs", dark, settle=0, close_after=120000)
        self.lines = queue.Queue()
        threading.Thread(target=self.read, daemon=True).start()

    def read(self):
        for line in self.session.process.stdout:
            self.lines.put(line.split())

    def next(self, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            try:
                words = self.lines.get(timeout=0.2)
            except queue.Empty:
                continue
            if words[:1] == ["dialog"]:
                return words[1:]
        raise AssertionError("the gallery said nothing of its dialog")

    def shown(self):
        words = self.next()
        self.left, self.top, self.width, self.height = (int(w) for w in words)
        time.sleep(0.6)  # its first frame
        return self

    def answer(self):
        words = self.next()
        assert words[0] == "result", words
        return int(words[1])

    def xdotool(self, *args):
        return subprocess.run(["xdotool", *args], env=self.session.display.env,
                              capture_output=True, text=True, check=True).stdout

    def click(self, x, y):
        self.xdotool("mousemove", str(self.left + x), str(self.top + y), "click", "1")

    def window(self):
        """The dialog's X window: the visible one at the place the gallery reported."""
        windows = []
        for by in ("--name", "--class"):
            windows += subprocess.run(["xdotool", "search", "--onlyvisible", by, "."],
                                      env=self.session.display.env, capture_output=True,
                                      text=True).stdout.split()
        for window in windows:
            out = self.xdotool("getwindowgeometry", window)
            place = out.split("Position:")[1].split()[0]
            if tuple(int(v) for v in place.split(",")) == (self.left, self.top):
                return window
        raise AssertionError("no window at the dialog's place")

    def key(self, key):
        self.xdotool("windowfocus", self.window(), "key", key)

    def position(self, title):
        window = self.session.display.find_window(title, timeout=5)
        out = self.xdotool("getwindowgeometry", window)
        return tuple(int(v) for v in out.split("Position:")[1].split()[0].split(","))

    def button_centre(self, from_right):
        """The centre of the button that many places from the right of the footer."""
        return self.width - 10 - 55 - from_right * 120, self.height - 10 - 17

    def at(self, path, x, y):
        return pixel(path, self.left + x, self.top + y)

    def close(self):
        self.session.close()


class Dialogs(ColourCase):
    def check_look(self, run, dark):
        path = run.session.shot("-question").path
        self.assertColour(run.at(path, run.width // 2, 10), CONTENT[dark], "title bar")
        self.assertColour(run.at(path, 8, 60), CONTENT[dark], "body")
        self.assertColour(run.at(path, 5, run.height - 5), BACKGROUND[dark], "footer")
        yes_x, y = run.button_centre(1)
        no_x, _ = run.button_centre(0)
        self.assertTrue(differs(run.at(path, yes_x - 45, y), BACKGROUND[dark]),
                        "Yes is the accent button")
        self.assertTrue(differs(run.at(path, no_x - 45, y), run.at(path, yes_x - 45, y)),
                        "No is a plain button")
        heading = [run.at(path, x, 50) for x in range(20, 200, 3)]
        self.assertTrue(any(differs(p, CONTENT[dark], 80) for p in heading), "the title is written")

    def check_error_dialog(self, run, dark):
        path = run.session.shot("-error").path
        self.assertColour(run.at(path, 8, 100), CONTENT[dark], "body")
        icon = [run.at(path, x, 65) for x in range(22, 70, 2)]
        self.assertTrue(any(differs(p, CONTENT[dark], 60) for p in icon), "the error icon")
        row = Shot(path, run.left, run.top).row(run.height - 27, 0, run.width)
        accent = [x for x, p in enumerate(row) if differs(p, BACKGROUND[dark], 60)]
        self.assertTrue(accent, "the accent Close button in the footer")
        self.assertLess(accent[0], run.width - 3 * 110, "left of Copy and Halt")

    def check_title_bar_icon(self, run, dark):
        path = run.session.shot("-titlebar-icon").path
        # What is drawn left of x = 29: the 16-pixel icon from x = 10, taller than any letter.
        w, h, x, y = (int(v) for v in subprocess.run(
            ["convert", path, "-crop", f"29x35+{run.left}+{run.top}", "+repage", "-fuzz", "20%",
             "-trim", "-format", "%w %h %X %Y", "info:"],
            capture_output=True, text=True, check=True).stdout.split())
        self.assertGreaterEqual(h, 13, f"the application icon ({w}x{h} at {x},{y})")
        self.assertGreaterEqual(w, 12)
        self.assertIn(x, range(9, 13))
        caption = [run.at(path, x, 17) for x in range(34, 60)]
        self.assertTrue(any(differs(p, CONTENT[dark], 60) for p in caption),
                        "the caption right of it")

    def check_drag(self, run):
        dialog, parent = run.position(TITLE), run.position("Toolkit gallery")
        x, y = run.left + 8, run.top + 60  # the bare body, beside the text
        run.xdotool("mousemove", str(x), str(y), "mousedown", "1", "mousemove", str(x + 30),
                    str(y + 20), "mousemove", str(x + 60), str(y + 40), "mouseup", "1")
        time.sleep(1)
        self.assertEqual(run.position(TITLE), (dialog[0] + 60, dialog[1] + 40),
                         "dragged by its background")
        self.assertEqual(run.position("Toolkit gallery"), (parent[0] + 60, parent[1] + 40),
                         "the parent comes along")
        run.left, run.top = run.left + 60, run.top + 40

    def test_light_question_then_answers_by_click_key_and_close(self):
        self.answers(False)

    def test_dark_question_then_answers_by_click_key_and_close(self):
        self.answers(True)

    def answers(self, dark):
        run = DialogRun(dark)
        try:
            run.shown()
            self.check_look(run, dark)
            run.click(*run.button_centre(0))
            self.assertEqual(run.answer(), 7, "a click on No")
            run.shown().key("Return")
            self.assertEqual(run.answer(), 6, "Enter presses the default Yes")
            run.shown().key("Escape")
            self.assertEqual(run.answer(), 7, "Escape answers No")
            run.shown().key("alt+F4")
            self.assertEqual(run.answer(), 7, "Alt+F4 answers No, never Yes")
            run.shown().click(*run.button_centre(1))
            self.assertEqual(run.answer(), 6, "a click on Yes")
            run.shown()
            self.check_drag(run)
            run.key("Escape")
            self.assertEqual(run.answer(), 7)
            run.shown()
            self.check_title_bar_icon(run, dark)
            run.click(*run.button_centre(0))
            self.assertEqual(run.answer(), 2, "the icon dialog's third button")
            run.shown()
            self.check_error_dialog(run, dark)
            run.key("Escape")
            self.assertEqual(run.answer(), 0, "Escape closes the error dialog as Close")
        finally:
            run.close()


class HelpWithoutConsole(ColourCase):
    """Started directly, as a double click does, the help is a toolkit dialog."""

    def check(self, dark):
        prefix = harness.Prefix()
        display = harness.Display(prefix)
        exe = prefix.install_uninstaller()
        closer = harness.TOOLS_FOLDER + "\\close_window.exe"
        shutil.copy(os.environ["CLOSE_WINDOW_EXE"], prefix.unix_path(closer))
        prefix.write_record("HKCU", "C:\\Nowhere\\Velmar Printing\\")
        prefix.reg_add("HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                       "AppsUseLightTheme", "0" if dark else "1", "REG_DWORD")
        process = subprocess.Popen([harness.WINE_RUN, prefix.root, exe, "-help"],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            path = self.shot_when_shown(display, dark)
            self.check_dialog(path, dark)
            self.assertIsNotNone(display.find_window("Help", timeout=10),
                                 "the window is titled by its heading, as the taskbar shows it")
            closed = prefix.wine(closer, "Help", "20000", timeout=60)
            self.assertEqual(closed.returncode, 0, "the dialog is found by its heading")
            self.assertIn("-keep-app-data -> ", closed.stdout)
            self.assertEqual(process.wait(timeout=60), 0, "closing the help ends with 0")
        finally:
            if process.poll() is None:
                process.kill()
            process.wait()
            prefix.remove_records()

    def shot_when_shown(self, display, dark):
        import tempfile
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            time.sleep(1)
            path = os.path.join(tempfile.mkdtemp(), f"help-{'dark' if dark else 'light'}.png")
            display.screenshot(path)
            w, h = self.size(path)
            if not differs(pixel(path, w // 2, h // 2 + 40), CONTENT[dark], 8) or \
                    self.footer_top(path, dark) is not None:
                time.sleep(0.5)
                display.screenshot(path)
                if os.environ.get("E2E_KEEP_SCREENSHOTS"):
                    print("screenshot:", path)
                return path
        self.fail("no help dialog on the screen")

    @staticmethod
    def size(path):
        out = subprocess.run(["identify", "-format", "%w %h", path], capture_output=True,
                             text=True, check=True).stdout
        return tuple(int(v) for v in out.split())

    def footer_top(self, path, dark):
        w, h = self.size(path)
        for y in range(h // 2, h - 1, 2):
            if not differs(pixel(path, w // 2, y), BACKGROUND[dark], 3) and \
                    not differs(pixel(path, w // 2, y + 20), BACKGROUND[dark], 3):
                return y
        return None

    def check_dialog(self, path, dark):
        w, h = self.size(path)
        top = self.footer_top(path, dark)
        self.assertIsNotNone(top, "a footer below the help text")
        row = [pixel(path, x, top + 27) for x in range(w // 2, w, 2)]
        # Right of the centre: footer, the accent Ok button, 10 px of footer, then the screen.
        accent = [i for i, p in enumerate(row) if differs(p, BACKGROUND[dark])]
        self.assertTrue(accent, "an accent Ok button in the footer")
        run = [i for i in accent if i - accent[0] < 60]
        self.assertGreaterEqual(len(run) * 2, 100, "about 110 px wide")
        shot = Shot(path, 0, 0)
        last_ink = max((y for y in range(top - 200, top, 2)
                        if any(differs(p, CONTENT[dark], 80) for p in shot.row(y, 100, w // 2))),
                       default=None)
        self.assertIsNotNone(last_ink, "help text is written above the footer")
        self.assertLess(top - last_ink, 60, "and the body ends soon after it")

    def test_light(self):
        self.check(False)

    def test_dark(self):
        self.check(True)


if __name__ == "__main__":
    unittest.main()
