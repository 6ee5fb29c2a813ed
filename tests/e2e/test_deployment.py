"""What deployment tools and administrators rely on: the run's log (-log FILE)
and the forced closing of the running product (-force-close), from cmd.exe."""

import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import SILENT_FAILED, SILENT_OK, windows_join  # noqa: E402

STAMP = re.compile(r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} \[(\d+)\] (.*)$")
LOG_FOLDER = "C:\\e2e logs"


class Deployment(harness.PrefixFiles, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = harness.Prefix()
        cls.exe = cls.prefix.install_uninstaller()
        cls.folders = cls.prefix.variables("APPDATA", "LOCALAPPDATA", "USERPROFILE")
        cls.holder = cls.prefix.install_test_tools()

    def setUp(self):
        self.prefix.remove_records()
        self.addCleanup(self.prefix.remove_records)
        self.install = windows_join(self.folders["LOCALAPPDATA"], "Programs", harness.PRODUCT)
        self.data = windows_join(self.folders["APPDATA"], "Velmar Software", harness.PRODUCT)
        self.shortcut = windows_join(self.folders["USERPROFILE"], "Desktop",
                                     harness.PRODUCT + ".lnk")
        for path in (self.install, self.data, LOG_FOLDER):
            self.addCleanup(shutil.rmtree, self.unix(path), True)
        self.addCleanup(lambda: os.path.exists(self.unix(self.shortcut)) and
                        os.remove(self.unix(self.shortcut)))
        os.makedirs(self.unix(LOG_FOLDER), exist_ok=True)

    def make_install(self, uninstaller_inside=False):
        for index in range(10):
            self.write(windows_join(self.install, "modules", f"file {index}.dll"))
        self.write(windows_join(self.install, "VelPrint.exe"))
        self.write(windows_join(self.data, "settings.ini"))
        self.write(self.shortcut)
        key = self.prefix.write_record("HKCU", self.install + "\\", "2.4.0")
        if not uninstaller_inside:
            return key, self.exe
        inside = windows_join(self.install, "bin", "uninstaller.exe")
        os.makedirs(os.path.dirname(self.unix(inside)), exist_ok=True)
        shutil.copy(harness.UNINSTALLER_EXE, self.unix(inside))
        return key, inside

    def everything_there(self, key):
        for path in (windows_join(self.install, "VelPrint.exe"),
                     windows_join(self.install, "modules", "file 0.dll"),
                     windows_join(self.data, "settings.ini"), self.shortcut):
            self.assertTrue(os.path.exists(self.unix(path)), path)
        self.assertTrue(self.prefix.reg_exists(key), "uninstall record")

    def nothing_left(self, key):
        for path in (self.install, self.data, self.shortcut):
            self.assertFalse(os.path.exists(self.unix(path)), path)
        self.assertFalse(self.prefix.reg_exists(key), "uninstall record")

    def run_in(self, folder, program, *args):
        """From cmd.exe whose current folder is the given one; (exit code, lines)."""
        out = windows_join(harness.TOOLS_FOLDER, "out.txt")
        if os.path.exists(self.unix(out)):
            os.remove(self.unix(out))
        result = self.prefix.wine("cmd", "/c", "cd", "/d", folder, "&&", program, *args,
                                  ">" + out, timeout=180)
        with open(self.unix(out), "rb") as f:
            return result.returncode, harness.split_lines(f.read().decode("utf-8", "replace"))

    def read_log(self, path):
        """The log's events as (process id, text); every line must carry a time stamp."""
        with open(self.unix(path), "rb") as f:
            text = f.read().decode("utf-8")
        self.assertTrue(text.endswith("\r\n"), "each line is ended")
        events = []
        for line in text[:-2].split("\r\n"):
            match = STAMP.match(line)
            self.assertIsNotNone(match, line)
            events.append((int(match.group(1)), match.group(2)))
        return events

    # The log -------------------------------------------------------------------------

    def test_successful_run_logs_record_folders_steps_and_exit_code_and_a_new_run_overwrites(self):
        key, _ = self.make_install()
        # A relative name, from a current folder the run leaves at once.
        code, lines = self.run_in(LOG_FOLDER, self.exe, "-silent", "-log", "first run.log")
        self.assertEqual((code, lines), (0, SILENT_OK))
        self.nothing_left(key)
        texts = [text for _, text in self.read_log(windows_join(LOG_FOLDER, "first run.log"))]
        self.assertRegex(texts[0], r"^Velmar Printing uninstaller \d+\.\d+\.\d+\.\d+ started$")
        self.assertIn("-silent -log \"first run.log\"", texts[1])
        for expected in ("Uninstall record found: HKEY_CURRENT_USER\\" + harness.RECORD,
                         f'InstallLocation as stored: "{self.install}\\"',
                         f'InstallLocation as cleaned: "{self.install}\\"',
                         f'Data folder: "{self.data}"',
                         "Guard: the removal may go ahead",
                         "step 1 (shortcut and application identity): done",
                         "step 2 (install folder and data folder): done",
                         "step 3 (uninstall record): done"):
            self.assertIn(expected, texts)
        self.assertLess(texts.index("step 1 (shortcut and application identity): done"),
                        texts.index("step 3 (uninstall record): done"))
        self.assertEqual(texts[-1], "Exit code 0")

        code, _ = self.run_in(LOG_FOLDER, self.exe, "-silent", "-log", "first run.log")
        self.assertEqual(code, 10)
        texts = [text for _, text in self.read_log(windows_join(LOG_FOLDER, "first run.log"))]
        self.assertEqual(len([t for t in texts if t.endswith(" started")]), 1, "overwritten")
        self.assertIn("No uninstall record found under HKEY_CURRENT_USER or HKEY_LOCAL_MACHINE",
                      texts)
        self.assertEqual(texts[-1], "Exit code 10")

    def test_log_names_the_file_in_use_that_stayed(self):
        key, _ = self.make_install()
        held = windows_join(self.install, "modules", "file 4.dll")
        holder = subprocess.Popen([harness.WINE_RUN, self.prefix.root, self.holder, held, "120"],
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait, 60)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(lambda: open(self.unix(held) + ".release", "w").close())
        self.assertEqual(holder.stdout.readline().strip(), "holding")
        log = windows_join(LOG_FOLDER, "in use.log")
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", "-log", log, timeout=180)
        self.assertEqual((code, lines[:3]), (1, SILENT_FAILED))
        texts = [text for _, text in self.read_log(log)]
        left = f'"{held}" could not be deleted: Sharing violation.'
        self.assertIn("Not removed: " + left, texts)
        self.assertIn("step 2 (install folder and data folder): failed: " + left, texts)
        self.assertIn("step 3 (uninstall record): skipped after an earlier outcome, nothing was "
                      "touched", texts)
        self.assertEqual(texts[-1], "Exit code 1")
        self.assertTrue(self.prefix.reg_exists(key))

    def test_a_log_that_cannot_be_used_refuses_the_run_before_anything_is_touched(self):
        key, _ = self.make_install()
        a_folder = windows_join(LOG_FOLDER, "a folder.log")
        os.makedirs(self.unix(a_folder))
        inside = windows_join(self.install, "uninstall.log")
        # (the words after -silent, the start of the reason line)
        cases = [
            (["-log", "C:\\no such folder\\run.log"],
             '<!> The log file "C:\\no such folder\\run.log" cannot be written: '),
            (["-log", a_folder], f'<!> The log file "{a_folder}" cannot be written: '),
            (["-log", inside], f'<!> The log file "{inside}" lies in "{self.install}\\"'),
            (["-log", windows_join(self.data, "run.log")],
             f'<!> The log file "{windows_join(self.data, "run.log")}" lies in "{self.data}"'),
            (["-log"], "<!> The option -log needs the name of the log file after it."),
        ]
        for words, reason in cases:
            with self.subTest(words=words):
                code, lines = self.prefix.cmd_redirected(self.exe, "-silent", *words)
                self.assertEqual(code, 1)
                self.assertEqual(len(lines), 1, lines)
                self.assertTrue(lines[0].startswith(reason), lines)
                self.assertTrue(lines[0].endswith(" Nothing was removed."), lines)
                self.everything_there(key)
                self.assertFalse(os.path.exists(self.unix(inside)))
                self.assertTrue(os.path.isdir(self.unix(a_folder)))

    def test_log_continues_in_one_file_across_the_hand_over(self):
        key, inside = self.make_install(uninstaller_inside=True)
        log = windows_join(LOG_FOLDER, "hand over.log")
        self.write(log, "an older run's log\r\n")
        code, lines = self.run_in(LOG_FOLDER, inside, "-silent", "-log", "hand over.log")
        self.assertEqual((code, lines), (0, SILENT_OK))
        self.nothing_left(key)
        events = self.read_log(log)
        started = [pid for pid, text in events if text.endswith(" started")]
        continued = [pid for pid, text in events if text.endswith(" continues the run")]
        self.assertEqual((len(started), len(continued)), (1, 1), events)
        first, copy = started[0], continued[0]
        self.assertNotEqual(first, copy)
        self.assertEqual(events[0][0], first)
        texts = [text for _, text in events]
        self.assertTrue(any(t.startswith("Handing over to ") for t in texts), texts)
        self.assertIn((copy, "step 2 (install folder and data folder): done"), events)
        self.assertIn((copy, "Exit code 0"), events)
        self.assertEqual(events[-1], (first, "Exit code 0"), "the outcome comes last")

    # Closing the running product ---------------------------------------------------------

    def test_force_close_ends_both_running_copies_and_removes_everything(self):
        key, _ = self.make_install()
        product = windows_join(self.install, "VelPrint.exe")
        shutil.copy(os.path.join(harness.TOOLS_DIR, "timeout.exe"), self.unix(product))
        copies = self.prefix.start_copies(self, product)
        log = windows_join(LOG_FOLDER, "force.log")
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", "-force-close", "-log", log,
                                                 timeout=180)
        self.assertEqual(code, 0, lines)
        self.assertEqual(lines[:2], SILENT_OK[:2])
        self.assertEqual(lines[-1], SILENT_OK[-1])
        closing = lines[2:-1]
        self.assertEqual(len(closing), 2, lines)
        ids = set()
        for line in closing:
            match = re.fullmatch(r'\(!\) Closing "' + re.escape(product) + r'" \(process (\d+)\)',
                                 line)
            self.assertIsNotNone(match, line)
            ids.add(match.group(1))
        self.assertEqual(len(ids), 2)
        for copy in copies:
            copy.wait(timeout=30)
        self.nothing_left(key)
        texts = [text for _, text in self.read_log(log)]
        self.assertIn("Every running copy of the product has ended", texts)
        self.assertEqual(texts[-1], "Exit code 0")


if __name__ == "__main__":
    unittest.main(verbosity=2)
