"""The wizard end to end with real input: a scripted installation in the throwaway prefix,
the uninstaller started without -silent, clicked and keyed through as a user would, and the
outcome checked on disk, in the registry, by exit code and on screen, light and dark."""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from gallery_shot import pixel  # noqa: E402
from harness import windows_join  # noqa: E402

TITLE = harness.PRODUCT + " Uninstaller"
# Client coordinates of the navigation button's centre and of a spot of page background.
NEXT_BUTTON = (644, 423)
TERMINATE_BUTTON = (485, 328)
CHECK_BOX = (270, 222)
PAGE_BACKGROUND = (700, 330)
# Below the error page's fixed text, the reason; above Terminate All, the line on what runs.
REASON_BOX = (262, 192, 440, 30)
PROCESS_STATUS_BOX = (300, 284, 370, 20)
PROCESS_ITEM_BOX = (270, 185, 150, 30)
BUTTON_BOX = (580, 408, 130, 30)
# Client boxes of the controls that take the focus.
NEXT_BOX = (574, 406, 140, 35)
CHECK_BOX_BOX = (261, 222, 448, 30)
TERMINATE_BOX = (386, 312, 208, 35)
BACKGROUND = {False: (243, 243, 243), True: (32, 32, 32)}
# Boxes around the three step labels of the uninstall page, above the progress bar.
STEP_LABELS = {"Prepare": (266, 196, 62, 50), "Delete Files": (403, 196, 84, 50),
               "Remove Records": (555, 196, 114, 50)}
RESOURCES = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "resources")
# Wine 8 reads the colours of a running session from its volatile copy, the stored ones only
# when the session starts; SystemParametersInfo cannot switch high contrast on at all.
COLORS_KEYS = ("HKCU\\Control Panel\\Colors",
               "HKCU\\Software\\Wine\\Temporary System Parameters\\Control Panel\\Colors")
HIGH_CONTRAST_KEY = "HKCU\\Control Panel\\Accessibility\\HighContrast"
# "High Contrast Black", by the names of the user's colour settings.
HIGH_CONTRAST_BLACK = {
    "Window": "0 0 0", "WindowText": "255 255 255", "ButtonFace": "0 0 0",
    "ButtonText": "255 255 255", "Hilight": "26 235 255", "HilightText": "0 0 0",
    "GrayText": "63 242 63", "HotTrackingColor": "255 255 0",
}
IMAGES = os.path.join(os.path.dirname(os.path.dirname(os.path.dirname(
    os.path.abspath(__file__)))), "docs", "images")


def near(a, b, tolerance=8):
    return all(abs(x - y) <= tolerance for x, y in zip(a, b))


class Run:
    """One uninstaller process and its window."""

    def __init__(self, case, *args, program=None):
        self.case = case
        self.display = case.display
        self.process = subprocess.Popen(
            [harness.WINE_RUN, case.prefix.root, program or case.exe, *args],
            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.window = None
        # The window belongs to a copy this process started before it ended.
        self.handed_over = False

    def find(self, timeout=30):
        self.window = self.display.find_window(TITLE, timeout)
        self.case.assertIsNotNone(self.window, "the wizard window")
        self.left, self.top = self.display.geometry(self.window)[:2]
        return self

    def click(self, point):
        x, y = self.left + point[0], self.top + point[1]
        subprocess.run(["xdotool", "mousemove", str(x), str(y), "click", "1"],
                       env=self.display.env, check=True)

    def key(self, key):
        subprocess.run(["xdotool", "windowfocus", self.window], env=self.display.env,
                       capture_output=True)
        subprocess.run(["xdotool", "key", key], env=self.display.env, check=True)

    def shot(self, name=None):
        path = os.path.join(self.case.shots, (name or "shot") + ".png")
        self.display.screenshot(path)
        if name and os.environ.get("E2E_KEEP_SCREENSHOTS"):
            os.makedirs(IMAGES, exist_ok=True)
            width, height = (round(v * self.case.SCALE) for v in (734, 461))
            subprocess.run(["convert", path, "-crop", f"{width}x{height}+{self.left}+{self.top}",
                            "+repage", os.path.join(IMAGES, f"wizard-{name}.png")], check=True)
        return path

    def at(self, path, point):
        return pixel(path, self.left + point[0], self.top + point[1])

    def spread(self, path, box):
        """The standard deviation of the pixels of a box in client coordinates, 0 to 1."""
        x, y, w, h = box
        out = subprocess.run(["convert", path, "-crop", f"{w}x{h}+{self.left + x}+{self.top + y}",
                              "+repage", "-colorspace", "gray", "-format",
                              "%[fx:standard_deviation]", "info:"],
                             capture_output=True, text=True, check=True).stdout
        return float(out)

    def pixels(self, path, box):
        x, y, w, h = box
        return subprocess.run(["convert", path, "-crop", f"{w}x{h}+{self.left + x}+{self.top + y}",
                               "+repage", "rgb:-"], capture_output=True, check=True).stdout

    def ink_top(self, path, box, background):
        """The first row of a box in client coordinates with a pixel far from the background."""
        x, y, w, h = box
        data = self.pixels(path, box)
        for row in range(h):
            line = data[row * w * 3:(row + 1) * w * 3]
            if any(not near(line[i:i + 3], background, 60) for i in range(0, len(line), 3)):
                return y + row
        return None

    def wait(self, timeout=30):
        return self.process.wait(timeout=timeout)

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Wizard(harness.PrefixFiles, unittest.TestCase):
    SCALE = 1
    @classmethod
    def setUpClass(cls):
        cls.prefix = harness.Prefix()
        cls.display = harness.Display(cls.prefix)
        cls.exe = cls.prefix.install_uninstaller()
        cls.folders = cls.prefix.variables("APPDATA", "USERPROFILE", "LOCALAPPDATA", "TEMP")
        cls.holder = cls.prefix.install_test_tools()

    @classmethod
    def set_dpi(cls, dpi):
        for key in ("HKCU\\Control Panel\\Desktop", "HKCC\\Software\\Fonts"):
            cls.prefix.reg_add(key, "LogPixels", str(dpi), "REG_DWORD")
        # Wine reads the DPI when its server starts.
        for option in ("-k", "-w"):
            subprocess.run(["wineserver", option], env=cls.prefix.env(), capture_output=True)
        cls.prefix.restart_server()

    def setUp(self):
        self.prefix.remove_records()
        self.addCleanup(self.prefix.remove_records)
        self.install = windows_join(self.folders["LOCALAPPDATA"], "Programs", harness.PRODUCT)
        self.data = windows_join(self.folders["APPDATA"], "Velmar Software", harness.PRODUCT)
        for folder in (self.install, self.data):
            self.addCleanup(shutil.rmtree, self.unix(folder), True)
        self.shots = self.enterContext(TemporaryFolder())
        self.addCleanup(self.close_leftover_windows)
        self.set_dark(False)

    def close_leftover_windows(self):
        """A failed scenario may leave a wizard of a copy open; the next one must not see it."""
        for _ in range(3):
            window = self.display.find_window(TITLE, timeout=0.5)
            if not window:
                return
            subprocess.run(["xdotool", "windowfocus", window], env=self.display.env,
                           capture_output=True)
            subprocess.run(["xdotool", "key", "alt+F4"], env=self.display.env)
            time.sleep(1)

    def set_dark(self, dark):
        self.dark = dark
        self.prefix.reg_add(
            "HKCU\\Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
            "AppsUseLightTheme", "0" if dark else "1", "REG_DWORD")

    def make_install(self, with_data=True):
        for index in range(30):
            self.write(windows_join(self.install, "modules", f"file {index}.dll"))
        self.write(windows_join(self.install, "VelPrint.exe"))
        if with_data:
            self.write(windows_join(self.data, "settings.ini"))
        return self.prefix.write_record("HKCU", self.install + "\\", "2.4.0")

    def start(self, *args, **kwargs):
        run = Run(self, *args, **kwargs)
        self.addCleanup(run.kill)
        return run.find()

    def wait_for_screen(self, run, shown, timeout=15):
        """Until a screenshot shows what `shown` looks for; a busy machine paints late."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if run.process.poll() is not None and not run.handed_over:
                return False
            if shown(run.shot()):
                return True
            time.sleep(0.3)
        return False

    def wait_for_button(self, run, timeout=15):
        """Until the navigation button shows again (the uninstall page hides it)."""
        return self.wait_for_screen(run, lambda path: run.spread(path, BUTTON_BOX) > 0.03,
                                    timeout)

    def wait_for_success_page(self, run):
        """After the removal began: the uninstall page hides the button, the success page
        shows it again (a key is served after it was typed, so the old screen may still show)."""
        gone = self.wait_for_screen(run, lambda path: run.spread(path, BUTTON_BOX) <= 0.03)
        return gone and self.wait_for_button(run, 30)

    def wait_for_page_text(self, run, timeout=15):
        """Until the page shows its text and has stopped sliding (its button works only then)."""
        box = (256, 42, 458, 140)
        last = [None]

        def settled(path):
            now = run.pixels(path, box)
            still, last[0] = now == last[0], now
            return still and run.spread(path, (300, 50, 400, 140)) > 0.1

        return self.wait_for_screen(run, settled, timeout)

    def assert_page_theme(self, run, path, dark):
        self.assertTrue(near(run.at(path, PAGE_BACKGROUND), BACKGROUND[dark]),
                        f"page background {run.at(path, PAGE_BACKGROUND)}")
        # Text on the page: the heading and the description are far from flat.
        self.assertGreater(run.spread(path, (300, 50, 400, 140)), 0.1, "text on the page")

    # Scenarios -------------------------------------------------------------------------

    def removal_by_click(self, dark, keep_data):
        self.set_dark(dark)
        key = self.make_install()
        run = self.start()
        self.assertTrue(self.wait_for_page_text(run), "the welcome page")
        time.sleep(0.5)
        theme = "dark" if dark else "light"
        welcome = run.shot(f"welcome-{theme}")
        self.assert_page_theme(run, welcome, dark)
        if keep_data:
            run.click(CHECK_BOX)
            time.sleep(0.5)
        run.click(NEXT_BUTTON)
        time.sleep(0.6)
        uninstall = run.shot(f"uninstall-{theme}")
        tops = {name: run.ink_top(uninstall, box, BACKGROUND[dark])
                for name, box in STEP_LABELS.items()}
        self.assertEqual(len(set(tops.values())), 1, f"the step labels share a line: {tops}")
        self.assertIsNotNone(tops["Prepare"], "the step labels show")
        # The progress bar's track lies across the page background spot while removing.
        self.assertFalse(near(run.at(uninstall, PAGE_BACKGROUND), BACKGROUND[dark], 2) and
                         not os.path.exists(self.unix(self.install)))
        self.assertTrue(self.wait_for_button(run, 30), "the success page")
        time.sleep(0.8)
        success = run.shot(f"success-{theme}")
        self.assert_page_theme(run, success, dark)
        self.assertEqual(run.process.poll(), None, "still open on the success page")
        run.click(NEXT_BUTTON)
        self.assertEqual(run.wait(), 0)
        self.assertFalse(os.path.exists(self.unix(self.install)), "install folder")
        self.assertEqual(os.path.exists(self.unix(self.data)), keep_data, "data folder")
        self.assertFalse(self.prefix.reg_exists(key), "uninstall record")

    def set_high_contrast_black(self):
        """The scheme as the user's stored settings, which a program reads when it starts."""
        for key in COLORS_KEYS:
            if not self.prefix.reg_exists(key):
                continue  # no session copy yet: the stored colours are the ones read
            for name in HIGH_CONTRAST_BLACK:
                out = self.prefix.wine("reg", "query", key, "/v", name).stdout
                old = [line.split("REG_SZ", 1)[1].strip() for line in out.splitlines()
                       if "REG_SZ" in line]
                if old:
                    self.addCleanup(self.prefix.reg_add, key, name, old[0])
                self.prefix.reg_add(key, name, HIGH_CONTRAST_BLACK[name])
        self.addCleanup(self.prefix.reg_add, HIGH_CONTRAST_KEY, "Flags", "126")
        self.prefix.reg_add(HIGH_CONTRAST_KEY, "Flags", "127")

    def test_high_contrast_paints_the_pages_in_the_system_colours(self):
        self.set_high_contrast_black()
        self.make_install()
        run = self.start()
        self.assertTrue(self.wait_for_page_text(run), "the welcome page")
        time.sleep(0.5)
        welcome = run.shot("welcome-contrast")
        self.assertEqual(run.at(welcome, PAGE_BACKGROUND), (0, 0, 0), "the window colour")
        self.assertGreater(run.spread(welcome, (300, 50, 400, 140)), 0.1, "text on the page")
        # The button's face is the window's black too: its border in the button text shows it.
        row = run.pixels(welcome, (BUTTON_BOX[0], NEXT_BUTTON[1], BUTTON_BOX[2], 1))
        self.assertIn(b"\xff\xff\xff", row, "the button's edge")
        # Every control has an edge here: the focus ring lies inside it, so it still shows.
        inside = (NEXT_BOX[0] + 2, NEXT_BUTTON[1] - 3, 3, 6)
        self.assertIn(b"\xff\xff\xff", run.pixels(welcome, inside), "the ring on Uninstall")
        run.key("Tab")
        time.sleep(0.3)
        self.assertNotIn(b"\xff\xff\xff", run.pixels(run.shot(), inside), "the ring moved on")
        run.key("shift+Tab")
        run.click(NEXT_BUTTON)
        time.sleep(0.6)
        uninstall = run.shot("uninstall-contrast")
        self.assertTrue(self.wait_for_button(run, 30), "the success page")
        time.sleep(0.8)
        success = run.shot("success-contrast")
        self.assertEqual(run.at(success, PAGE_BACKGROUND), (0, 0, 0))
        self.assertNotEqual(run.at(uninstall, (1, 1)), BACKGROUND[False], "the title bar")
        run.click(NEXT_BUTTON)
        self.assertEqual(run.wait(), 0)

    def test_uninstall_and_close_by_click_light(self):
        self.removal_by_click(dark=False, keep_data=False)

    def test_unchecked_box_keeps_the_data_folder_dark(self):
        self.removal_by_click(dark=True, keep_data=True)

    def test_start_auto_close_ends_by_itself_and_keep_app_data_keeps_data(self):
        for extra, kept in (([], False), (["-keep-app-data"], True)):
            with self.subTest(extra=extra):
                key = self.make_install()
                began = time.monotonic()
                run = Run(self, "-start", "-auto-close", *extra)
                self.addCleanup(run.kill)
                self.assertEqual(run.wait(), 0)
                self.assertLess(time.monotonic() - began, 8)
                self.assertFalse(os.path.exists(self.unix(self.install)))
                self.assertEqual(os.path.exists(self.unix(self.data)), kept)
                self.assertFalse(self.prefix.reg_exists(key))
                shutil.rmtree(self.unix(self.data), True)

    def test_alt_f4_before_the_removal_ends_with_1_and_removes_nothing(self):
        key = self.make_install()
        run = self.start()
        self.assertTrue(self.wait_for_page_text(run), "the welcome page")
        run.key("alt+F4")
        self.assertEqual(run.wait(), 1)
        self.assertTrue(os.path.exists(self.unix(self.install)))
        self.assertTrue(os.path.exists(self.unix(self.data)))
        self.assertTrue(self.prefix.reg_exists(key))

    def test_alt_f4_during_the_slide_ends_cleanly(self):
        self.make_install()
        run = self.start()
        self.assertTrue(self.wait_for_page_text(run), "the welcome page")
        run.click(NEXT_BUTTON)
        time.sleep(0.1)
        run.key("alt+F4")
        self.assertEqual(run.wait(), 1)

    def test_held_file_shows_the_error_page_with_its_reason_keeps_the_record_then_succeeds(self):
        held = windows_join(self.install, "modules", "file 3.dll")
        for dark in (False, True):
            with self.subTest(dark=dark):
                self.set_dark(dark)
                key = self.make_install()
                holder = subprocess.Popen(
                    [harness.WINE_RUN, self.prefix.root, self.holder, held, "60"],
                    stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                self.addCleanup(lambda h=holder: h.poll() is None and h.kill())
                holder.stdout.readline()
                run = self.start("-start")
                self.assertTrue(self.wait_for_button(run, 90), "the error page")
                time.sleep(0.8)
                error = run.shot("error-dark" if dark else "error-light")
                self.assertEqual(run.process.poll(), None)
                self.assertTrue(self.prefix.reg_exists(key), "the record stays")
                reason = run.spread(error, REASON_BOX)
                run.click(NEXT_BUTTON)
                self.assertEqual(run.wait(), 1)
                holder.kill()
                holder.wait()
                self.assert_page_theme(run, error, dark)
                self.assertGreater(reason, 0.05, "the reason's text")
        time.sleep(1)
        again = Run(self, "-start", "-auto-close")
        self.addCleanup(again.kill)
        self.assertEqual(again.wait(), 0)
        self.assertFalse(os.path.exists(self.unix(self.install)))
        self.assertFalse(self.prefix.reg_exists(key))

    def run_product(self, count):
        """Copies of the installed product, running until they are ended."""
        product = windows_join(self.install, "VelPrint.exe")
        shutil.copy(os.path.join(harness.TOOLS_DIR, "timeout.exe"), self.unix(product))
        copies = [subprocess.Popen([harness.WINE_RUN, self.prefix.root, product, "60"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                  for _ in range(count)]
        for copy in copies:
            self.addCleanup(lambda c=copy: c.poll() is None and c.kill())
        for copy in copies:
            copy.stdout.readline()  # it runs
        return copies

    def wait_for_terminate_button(self, run):
        # Only the processes page has a button there.
        return self.wait_for_screen(
            run, lambda path: run.spread(path, (390, 314, 190, 28)) > 0.03)

    def wait_until_ended(self, copies, timeout=15):
        deadline = time.monotonic() + timeout
        while any(c.poll() is None for c in copies) and time.monotonic() < deadline:
            time.sleep(0.3)
        return all(c.poll() is not None for c in copies)

    def test_running_product_is_listed_ended_by_terminate_all_then_removed(self):
        key = self.make_install()
        copies = self.run_product(2)
        run = self.start()
        self.assertTrue(self.wait_for_page_text(run), "the welcome page")
        time.sleep(0.5)  # painted a moment before it takes keys
        run.key("Return")  # the default button
        self.assertTrue(self.wait_for_terminate_button(run), "Terminate All")
        time.sleep(0.8)
        processes = run.shot("processes-light")
        self.assertGreater(run.spread(processes, PROCESS_ITEM_BOX), 0.03, "the list's item")
        self.assertLess(run.spread(processes, PROCESS_STATUS_BOX), 0.01, "no line yet")
        run.click(NEXT_BUTTON)
        self.assertTrue(self.wait_for_screen(
            run, lambda path: run.spread(path, PROCESS_STATUS_BOX) > 0.03), "what still runs")
        run.shot("processes-still-running-light")
        self.assertTrue(os.path.exists(self.unix(self.install)), "still on the processes page")
        run.click(TERMINATE_BUTTON)
        self.assertTrue(self.wait_until_ended(copies), "every copy ended")
        self.assertTrue(self.wait_for_screen(
            run, lambda path: run.spread(path, PROCESS_ITEM_BOX) < 0.01), "the list refreshed")
        run.shot("processes-ended-light")
        run.click(NEXT_BUTTON)
        self.assertTrue(self.wait_for_button(run, 30), "the success page")
        time.sleep(0.8)
        run.click(NEXT_BUTTON)
        self.assertEqual(run.wait(), 0)
        self.assertFalse(os.path.exists(self.unix(self.install)))
        self.assertFalse(self.prefix.reg_exists(key))

    def test_keys_alone_lead_through_every_page(self):
        key = self.make_install()
        copies = self.run_product(1)
        run = self.start()
        self.assertTrue(self.wait_for_page_text(run), "the welcome page")
        time.sleep(0.5)
        self.assertTrue(self.ring_on(run, run.shot("focus-welcome-light"), NEXT_BOX), "Uninstall")
        run.key("Tab")
        time.sleep(0.3)
        shot = run.shot("focus-check-box-light")
        self.assertTrue(self.ring_on(run, shot, CHECK_BOX_BOX), "the check box")
        self.assertFalse(self.ring_on(run, shot, NEXT_BOX), "one ring at a time")
        run.key("space")  # unchecked: the data folder stays
        run.key("Tab")
        run.key("Return")
        self.assertTrue(self.wait_for_terminate_button(run), "the processes page")
        time.sleep(0.8)
        run.key("shift+Tab")
        time.sleep(0.3)
        shot = run.shot("focus-processes-light")
        self.assertTrue(self.ring_on(run, shot, TERMINATE_BOX), "Terminate All, back from Next")
        run.key("space")
        self.assertTrue(self.wait_until_ended(copies), "the product ended")
        time.sleep(1)
        run.key("Tab")
        run.key("Return")
        self.assertTrue(self.wait_for_success_page(run), "the success page")
        time.sleep(0.8)
        self.assertTrue(self.ring_on(run, run.shot("focus-success-light"), NEXT_BOX), "Close")
        run.key("Return")
        self.assertEqual(run.wait(), 0)
        self.assertFalse(os.path.exists(self.unix(self.install)), "install folder")
        self.assertTrue(os.path.exists(self.unix(self.data)), "data folder kept by Space")
        self.assertFalse(self.prefix.reg_exists(key), "uninstall record")

    def test_after_a_click_the_keys_still_work_dark(self):
        self.set_dark(True)
        # The control clicked on the welcome page, and the key that closes the success page.
        for clicked, closing in ((CHECK_BOX, "Escape"), (NEXT_BUTTON, "Return")):
            with self.subTest(clicked=clicked, closing=closing):
                key = self.make_install()
                run = self.start()
                self.assertTrue(self.wait_for_page_text(run), "the welcome page")
                time.sleep(0.5)
                run.click(clicked)
                if clicked == CHECK_BOX:
                    time.sleep(0.3)
                    run.key("Return")  # presses Uninstall, not the box
                self.assertTrue(self.wait_for_success_page(run), "the success page")
                time.sleep(0.8)
                name = "focus-success-dark" if closing == "Return" else None
                self.assertTrue(self.ring_on(run, run.shot(name), NEXT_BOX), "Close")
                run.key(closing)
                self.assertEqual(run.wait(), 0)
                self.assertEqual(os.path.exists(self.unix(self.data)), clicked == CHECK_BOX)
                self.assertFalse(self.prefix.reg_exists(key))
                shutil.rmtree(self.unix(self.data), True)

    def ring_on(self, run, path, box):
        """The focus ring, in the text colour, runs along the left edge of a control's box."""
        x, y, w, h = box
        edge = run.pixels(path, (x, y + h // 2 - 3, 3, 6))
        text = 0 if self.dark is False else 255
        return any(abs(edge[i] - text) < 60 and abs(edge[i + 1] - text) < 60
                   and abs(edge[i + 2] - text) < 60 for i in range(0, len(edge), 3))

    def test_started_inside_the_install_folder_the_temporary_copy_runs_the_wizard(self):
        key = self.make_install()
        inside = windows_join(self.install, "bin", "uninstaller.exe")
        os.makedirs(os.path.dirname(self.unix(inside)), exist_ok=True)
        shutil.copy(harness.UNINSTALLER_EXE, self.unix(inside))
        first = Run(self, program=inside)
        self.addCleanup(first.kill)
        self.assertEqual(first.wait(30), 0, "handed over at once")
        first.handed_over = True
        run = first.find()
        self.assertTrue(self.wait_for_page_text(run), "the welcome page")
        run.click(NEXT_BUTTON)
        self.assertTrue(self.wait_for_button(run, 30), "the success page")
        time.sleep(0.8)
        run.click(NEXT_BUTTON)
        self.assertFalse(self.prefix.reg_exists(key))
        copy = self.unix(windows_join(self.folders["TEMP"], "uninstaller_temp.exe"))
        deadline = time.monotonic() + 20
        while os.path.exists(copy) and time.monotonic() < deadline:
            time.sleep(0.3)
        self.assertFalse(os.path.exists(copy), "the temporary copy deleted itself")
        self.assertFalse(os.path.exists(self.unix(self.install)))


class WizardAt144Dpi(Wizard):
    """The same window on a screen of 144 DPI: every figure one and a half times as large."""

    SCALE = 1.5

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.set_dpi(144)

    @classmethod
    def tearDownClass(cls):
        cls.set_dpi(96)
        super().tearDownClass()

    def scaled(self, box):
        return tuple(round(v * self.SCALE) for v in box)

    def test_the_logo_is_drawn_down_from_its_large_picture(self):
        self.make_install()
        run = self.start()
        self.assertTrue(self.wait_for_screen(
            run, lambda path: run.spread(path, self.scaled((300, 50, 400, 140))) > 0.1))
        time.sleep(1)
        path = run.shot("welcome-light-144dpi")
        x, y, w, h = self.scaled((250, 38, 84, 80))
        logo = os.path.join(self.shots, "logo.png")
        geometry = subprocess.run(
            ["convert", path, "-crop", f"{w}x{h}+{run.left + x}+{run.top + y}", "+repage",
             "-fuzz", "4%", "-trim", "-format", "%w %h %X %Y", "info:"],
            capture_output=True, text=True, check=True).stdout.split()
        size = int(geometry[0])
        self.assertGreater(size, 100, f"the logo is drawn {geometry}")
        subprocess.run(["convert", path, "-crop",
                        f"{size}x{size}+{run.left + x + int(geometry[2])}+"
                        f"{run.top + y + int(geometry[3])}", "+repage", logo], check=True)

        def distance(picture):
            out = subprocess.run(
                ["convert", os.path.join(RESOURCES, picture), "-resize", f"{size}x{size}",
                 "-background", "rgb(243,243,243)", "-flatten", logo, "-metric", "RMSE",
                 "-compare", "-format", "%[distortion]", "info:"],
                capture_output=True, text=True).stdout
            return float(out)

        sharp, soft = distance("logo_2x.png"), distance("logo.png")
        self.assertLess(sharp, soft, "the logo looks like its large picture drawn down")
        run.key("alt+F4")
        self.assertEqual(run.wait(), 1)

    # The scenarios of the window at 96 DPI are not run again here.
    for name in [n for n in dir(Wizard) if n.startswith("test_")]:
        locals()[name] = None
    del name


class TemporaryFolder:
    def __enter__(self):
        import tempfile
        self.path = tempfile.mkdtemp()
        return self.path

    def __exit__(self, *exc):
        if not os.environ.get("E2E_KEEP_SCREENSHOTS"):
            shutil.rmtree(self.path, True)


if __name__ == "__main__":
    unittest.main()
