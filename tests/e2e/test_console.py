"""The uninstaller driven from a command prompt: help, missing install, modes."""

import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402

NOT_INSTALLED = "There is no version of this software installed."
OPTIONS = ["-help", "-silent", "-start", "-auto-close", "-closeafterfinish", "-keep-app-data",
           "-auto-delete", "-ad", "-log", "-force-close"]


class ConsoleRuns(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = harness.Prefix()
        cls.exe = cls.prefix.install_uninstaller()

    def setUp(self):
        self.prefix.remove_records()

    def both_ways(self, *args):
        """Runs at a prompt and redirected; both must see the same lines and exit code."""
        terminal = self.prefix.cmd_terminal(self.exe, *args)
        redirected = self.prefix.cmd_redirected(self.exe, *args)
        self.assertEqual(terminal, redirected, f"prompt and redirected output differ for {args}")
        return redirected

    def test_help_lists_every_working_option_and_ends_with_zero(self):
        self.prefix.write_record("HKCU", "C:\\Program Files\\Velmar Printing\\")
        for spelling in ("-help", "-HELP", "/help"):
            code, lines = self.both_ways(spelling)
            self.assertEqual(code, 0, spelling)
            self.assertNotEqual(lines[0], "", "no empty line before the help")
            self.assertEqual(lines[1], "")
            self.assertEqual(lines[2], "-" * 24)
            self.assertEqual(lines[-1], "", "the text's final line end gives a last empty line")
            option_lines = lines[3:-1]
            self.assertEqual(len(option_lines), 8, lines)
            for line in option_lines:
                self.assertRegex(line, r"^-[a-z-]+( or -[a-z-]+| <file>)? -> \S")
            named = " ".join(line.split(" -> ")[0] for line in option_lines).split()
            for option in OPTIONS:
                self.assertIn(option, named)
            self.assertNotIn("-r", named)
            self.assertIn('"/"', lines[0])

    def test_help_record_only_under_local_machine(self):
        self.prefix.write_record("HKLM", "C:\\Program Files\\Velmar Printing\\")
        code, lines = self.prefix.cmd_redirected(self.exe, "-help")
        self.assertEqual(code, 0)
        self.assertEqual(lines[2], "-" * 24)

    def test_without_record_every_run_but_help_ends_with_ten(self):
        for args in ((), ("-silent",), ("-start",)):
            code, lines = self.both_ways(*args)
            self.assertEqual(code, 10, args)
            self.assertEqual(lines, ["<!> " + NOT_INSTALLED], args)
        code, lines = self.both_ways("-help")
        self.assertEqual(code, 0)
        self.assertEqual(lines[2], "-" * 24)

    def test_silent_per_user_prints_mode_and_result(self):
        for args in (("-silent",), ("/SILENT", "-start"), ("-silent", "-r", "x.txt", "-alluser"),
                     ("--silent",)):
            self.prefix.write_record("HKCU", "C:\\Nowhere\\Velmar Printing\\", "2.0.1-beta")
            code, lines = self.prefix.cmd_redirected(self.exe, *args)
            # A folder that is not there is nothing to remove; the record goes. Wine
            # reports administrator rights, so the per-user line is left out.
            self.assertEqual((code, lines),
                             (0, ["", "(!) Uninstall type: silent", "(!) Successfully uninstalled!"]),
                             args)
            self.assertFalse(self.prefix.reg_exists("HKCU\\" + harness.RECORD), args)

    def test_start_prints_normal_mode(self):
        self.prefix.write_record("HKCU", "C:\\Nowhere\\Velmar Printing\\")
        code, lines = self.prefix.cmd_redirected(self.exe, "-start", "-keep-app-data",
                                                 "-auto-close")
        self.assertEqual(lines, ["", "(!) Uninstall type: normal"])
        # The wizard removed what there was (the record) and closed by itself.
        self.assertEqual(code, 0)
        self.assertFalse(self.prefix.reg_exists("HKCU\\" + harness.RECORD))

    def test_a_pipe_from_any_parent_gets_the_lines(self):
        """A deployment agent that is no command prompt starts it with its output on a pipe."""
        self.prefix.write_record("HKCU", "C:\\Nowhere\\Velmar Printing\\")
        result = self.prefix.wine(self.exe, "-help")
        self.assertEqual(result.returncode, 0)
        self.assertEqual(harness.split_lines(result.stdout)[2], "-" * 24)
        result = self.prefix.wine(self.exe, "-silent")
        self.assertEqual((result.returncode, harness.split_lines(result.stdout)),
                         (0, ["", "(!) Uninstall type: silent", "(!) Successfully uninstalled!"]))
        self.prefix.remove_records()
        result = self.prefix.wine(self.exe, "-silent")
        self.assertEqual((result.returncode, harness.split_lines(result.stdout)),
                         (10, ["<!> " + NOT_INSTALLED]))


class WindowedRuns(unittest.TestCase):
    """Started from elsewhere than a prompt, messages that must be seen go to a dialog."""

    @classmethod
    def setUpClass(cls):
        cls.prefix = harness.Prefix()
        cls.exe = cls.prefix.install_uninstaller()
        cls.closer = harness.TOOLS_FOLDER + "\\close_window.exe"
        shutil.copy(os.environ["CLOSE_WINDOW_EXE"], cls.prefix.unix_path(cls.closer))

    def run_and_answer(self, title, *args):
        """The dialog's text and the exit code once the user has answered it."""
        process = subprocess.Popen([harness.WINE_RUN, self.prefix.root, self.exe, *args],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            closer = self.prefix.wine(self.closer, title, "90000", timeout=120)
            self.assertEqual(closer.returncode, 0,
                             f"no window titled {title!r}; there are:\n{closer.stderr}")
            return closer.stdout, process.wait(timeout=60)
        finally:
            if process.poll() is None:
                process.kill()
                process.wait()

    def test_missing_install_shows_error_dialog_and_ends_with_ten(self):
        self.prefix.remove_records()
        self.assertEqual(self.run_and_answer("Error"), (NOT_INSTALLED, 10))

    def test_help_shows_help_dialog_and_ends_with_zero(self):
        self.prefix.write_record("HKCU", "C:\\Nowhere\\Velmar Printing\\")
        try:
            text, code = self.run_and_answer("Help", "/help")
            self.assertEqual(code, 0)
            for option in ("-keep-app-data -> ", "-log <file> -> ", "-force-close -> "):
                self.assertIn(option, text)
        finally:
            self.prefix.remove_records()


if __name__ == "__main__":
    unittest.main(verbosity=2)
