"""Not a test: walks every page and dialog of the wizard by keyboard alone, in one look
(light, dark or high contrast) at one DPI, and keeps a screenshot of each screen in
TOUR_OUT, for a person to look at. Run through scripts/tour-wizard."""

import os
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
import test_wizard  # noqa: E402
from harness import windows_join  # noqa: E402

LOOK = os.environ.get("TOUR_LOOK", "light")
DPI = int(os.environ.get("TOUR_DPI", "96"))
OUT = os.environ.get("TOUR_OUT", "/tmp/tour")


class Tour(test_wizard.Wizard):
    SCALE = DPI / 96

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.set_dpi(DPI)

    @classmethod
    def tearDownClass(cls):
        cls.set_dpi(96)
        super().tearDownClass()

    def setUp(self):
        super().setUp()
        os.makedirs(OUT, exist_ok=True)
        self.set_dark(LOOK == "dark")
        if LOOK == "contrast":
            self.set_high_contrast_black()

    def keep(self, window, name):
        """The window's own pixels, cut out of a screenshot of the screen."""
        path = os.path.join(self.shots, name + ".png")
        self.display.screenshot(path)
        x, y, width, height = self.display.geometry(window)
        subprocess.run(["convert", path, "-crop", f"{width}x{height}+{x}+{y}", "+repage",
                        os.path.join(OUT, f"{name}-{LOOK}-{DPI}.png")], check=True)

    def settle(self, seconds=0.8):
        time.sleep(seconds)

    def big_install(self):
        for index in range(3000):
            self.write(windows_join(self.install, "modules", f"part {index // 100}",
                                    f"file {index}.dll"))
        self.write(windows_join(self.install, "VelPrint.exe"))
        self.write(windows_join(self.data, "settings.ini"))
        return self.prefix.write_record("HKCU", self.install + "\\", "2.4.0")

    def test_every_page_by_keys(self):
        self.big_install()
        copies = self.run_product(1)
        run = self.start()
        self.wait_for_page_text(run)
        self.settle()
        self.keep(run.window, "1-welcome")
        for index in range(1, 4):
            run.key("Tab")
            self.settle(0.3)
            self.keep(run.window, f"1-welcome-tab{index}")
        run.key("shift+Tab")
        run.key("shift+Tab")
        self.settle(0.3)
        self.keep(run.window, "1-welcome-back")
        run.key("Return")
        self.wait_for_terminate_button(run)
        self.settle()
        self.keep(run.window, "2-processes")
        run.key("Return")  # Next while the product runs
        self.settle(1.5)
        self.keep(run.window, "2-processes-still-running")
        run.key("shift+Tab")
        self.settle(0.3)
        self.keep(run.window, "2-processes-terminate-focused")
        run.key("space")
        self.wait_until_ended(copies)
        self.settle(1.5)
        self.keep(run.window, "2-processes-ended")
        run.key("Tab")
        run.key("Return")
        self.settle(0.9)
        self.keep(run.window, "3-uninstall")
        self.wait_for_button(run, 60)
        self.settle()
        self.keep(run.window, "4-success")
        run.key("Return")
        self.assertEqual(run.wait(), 0)

    def test_error_page(self):
        self.make_install()
        held = windows_join(self.install, "modules", "file 3.dll")
        holder = subprocess.Popen([harness.WINE_RUN, self.prefix.root, self.holder, held, "60"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.addCleanup(lambda: holder.poll() is None and holder.kill())
        holder.stdout.readline()
        run = self.start("-start")
        self.wait_for_button(run, 90)
        self.settle()
        self.keep(run.window, "5-error")
        run.key("Tab")
        self.settle(0.3)
        self.keep(run.window, "5-error-tab")
        run.key("Escape")
        self.assertEqual(run.wait(), 1)

    def test_dialogs(self):
        for name, args, title in (("6-help", ["-help"], "Help"),
                                  ("7-not-installed", [], "Error")):
            with self.subTest(name=name):
                run = test_wizard.Run(self, *args)
                self.addCleanup(run.kill)
                window = self.display.find_window(title, 30)
                self.assertIsNotNone(window, title)
                self.settle()
                self.keep(window, name)
                self.display.press(window, "Return")
                # Without a window manager a second program's window may not take the keys.
                try:
                    run.wait(10)
                except subprocess.TimeoutExpired:
                    run.kill()

    # The scenarios of the test run are not walked again here.
    for name in [n for n in dir(test_wizard.Wizard) if n.startswith("test_")]:
        locals()[name] = None
    del name


if __name__ == "__main__":
    unittest.main()
