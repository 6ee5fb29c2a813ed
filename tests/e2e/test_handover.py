"""How a run ends and hands over: the temporary copy of a run started inside
the install folder, the self-deletion, system programs that cannot be
planted, and output or faults that must not decide the exit code."""

import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import SILENT_FAILED, SILENT_OK, TOOLS_DIR, windows_join  # noqa: E402

TEMP_COPY_NAME = "uninstaller_temp.exe"


class HandOver(harness.PrefixFiles, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = harness.Prefix()
        cls.exe = cls.prefix.install_uninstaller()
        cls.folders = cls.prefix.variables("APPDATA", "TEMP", "LOCALAPPDATA", "USERNAME")
        cls.holder = cls.prefix.install_test_tools()

    def setUp(self):
        self.prefix.remove_records()
        self.addCleanup(self.prefix.remove_records)
        self.install = windows_join(self.folders["LOCALAPPDATA"], "Programs", harness.PRODUCT)
        self.data = windows_join(self.folders["APPDATA"], "Velmar Software", harness.PRODUCT)
        self.temp_copy = self.unix(windows_join(self.folders["TEMP"], TEMP_COPY_NAME))
        for folder in (self.install, self.data):
            self.addCleanup(shutil.rmtree, self.unix(folder), True)

    def make_install(self, location=None, sub_folder="bin"):
        """A small per-user install with the uninstaller inside it."""
        for index in range(20):
            self.write(windows_join(self.install, "modules", f"file {index}.dll"))
        self.write(windows_join(self.install, "VelPrint.exe"))
        self.write(windows_join(self.data, "settings.ini"))
        inside = windows_join(self.install, sub_folder, "uninstaller.exe")
        os.makedirs(os.path.dirname(self.unix(inside)), exist_ok=True)
        shutil.copy(harness.UNINSTALLER_EXE, self.unix(inside))
        location = self.install + "\\" if location is None else location
        return self.prefix.write_record("HKCU", location, "2.4.0"), inside

    def wait_until_gone(self, unix_path, seconds=20):
        deadline = time.monotonic() + seconds
        while os.path.exists(unix_path) and time.monotonic() < deadline:
            time.sleep(0.25)
        return not os.path.exists(unix_path)

    def plant(self, folder, name):
        """A program that does nothing useful, named like a system program."""
        planted = self.unix(windows_join(folder, name))
        shutil.copy(os.path.join(TOOLS_DIR, "timeout.exe"), planted)
        self.addCleanup(os.remove, planted)

    # Scenarios -------------------------------------------------------------------------

    def test_silent_run_from_a_sub_folder_waits_for_the_copy_and_returns_its_outcome(self):
        # Spelled in capitals and without the final backslash: still the same folder.
        key, inside = self.make_install(self.install.upper())
        # Beside the copy and in its working folder: they must not run in place of cmd.
        self.plant(self.folders["TEMP"], "cmd.exe")
        self.plant(self.folders["TEMP"], "taskkill.exe")
        code, lines = self.prefix.cmd_redirected(inside, "-silent", timeout=120)
        self.assertEqual((code, lines), (0, SILENT_OK))
        # Already gone when the first process ends: it waited for the copy.
        self.assertFalse(os.path.exists(self.unix(self.install)), "install folder")
        self.assertFalse(os.path.exists(self.unix(self.data)), "data folder")
        self.assertFalse(self.prefix.reg_exists(key), "uninstall record")
        self.assertTrue(self.wait_until_gone(self.temp_copy), "the copy deletes itself")

    def test_silent_run_at_a_prompt_shows_the_copys_lines(self):
        key, inside = self.make_install()
        code, lines = self.prefix.cmd_terminal(inside, "-silent", timeout=120)
        self.assertEqual((code, lines), (0, SILENT_OK))
        self.assertFalse(self.prefix.reg_exists(key))

    def test_a_failing_copy_fails_the_run_it_was_handed_over_from(self):
        key, inside = self.make_install(sub_folder="")
        held = windows_join(self.install, "modules", "file 3.dll")
        holder = subprocess.Popen([harness.WINE_RUN, self.prefix.root, self.holder, held, "120"],
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.wait, 60)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(lambda: open(self.unix(held) + ".release", "w").close())
        self.assertEqual(holder.stdout.readline().strip(), "holding")
        code, lines = self.prefix.cmd_redirected(inside, "-silent", timeout=120)
        self.assertEqual(code, 1)
        self.assertEqual(lines[:3], SILENT_FAILED)
        self.assertTrue(self.prefix.reg_exists(key), "the record stays for a retry")
        self.assertTrue(os.path.exists(self.unix(inside)), "and so does the uninstaller")

    def test_self_deletion_deletes_exactly_the_executable_even_with_percent_in_its_name(self):
        self.write(windows_join(self.install, "VelPrint.exe"))
        self.prefix.write_record("HKCU", self.install + "\\", "2.4.0")
        odd = windows_join(harness.TOOLS_FOLDER, "un%USERNAME%inst.exe")
        decoy = windows_join(harness.TOOLS_FOLDER, f"un{self.folders['USERNAME']}inst.exe")
        shutil.copy(harness.UNINSTALLER_EXE, self.unix(odd))
        self.write(decoy, "decoy")
        for path in (odd, decoy):
            self.addCleanup(lambda p=self.unix(path): os.path.exists(p) and os.remove(p))
        # Started directly, not from cmd, so nothing expands the name before the run.
        result = self.prefix.wine(odd, "-silent", "-ad", timeout=60)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(self.wait_until_gone(self.unix(odd)), "the executable deletes itself")
        time.sleep(1)
        self.assertTrue(os.path.exists(self.unix(decoy)), "another name stays")

    def test_output_whose_reader_has_gone_changes_nothing(self):
        self.write(windows_join(self.install, "VelPrint.exe"))
        key = self.prefix.write_record("HKCU", self.install + "\\", "2.4.0")
        reader, writer = os.pipe()
        os.close(reader)
        try:
            result = subprocess.run([harness.WINE_RUN, self.prefix.root, "cmd", "/c", self.exe,
                                     "-silent"], stdout=writer, stderr=subprocess.PIPE,
                                    timeout=60)
        finally:
            os.close(writer)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertFalse(os.path.exists(self.unix(self.install)))
        self.assertFalse(self.prefix.reg_exists(key))

    def test_a_record_that_crashes_the_run_ends_it_with_a_failure_at_once(self):
        # Too long for reg.exe's command line, so written through a registry file.
        location = "C:\\\\e2e\\\\" + "a" * 100000
        reg_file = windows_join(harness.TOOLS_FOLDER, "long record.reg")
        key = "HKEY_CURRENT_USER\\" + harness.RECORD
        with open(self.unix(reg_file), "w", newline="") as f:
            f.write(f'REGEDIT4\r\n\r\n[{key}]\r\n"InstallLocation"="{location}"\r\n')
        self.addCleanup(os.remove, self.unix(reg_file))
        self.prefix.wine("regedit", "/S", reg_file, check=True)
        self.assertTrue(self.prefix.reg_exists("HKCU\\" + harness.RECORD))
        for run in (self.prefix.cmd_redirected, self.prefix.wine):
            with self.subTest(run=run.__name__):
                started = time.monotonic()
                result = run(self.exe, "-silent", timeout=60)
                code = result[0] if isinstance(result, tuple) else result.returncode
                self.assertNotEqual(code, 0)
                self.assertLess(time.monotonic() - started, 30)

    def test_self_deletion_in_a_folder_whose_name_holds_a_variable_deletes_that_executable(self):
        self.write(windows_join(self.install, "VelPrint.exe"))
        self.prefix.write_record("HKCU", self.install + "\\", "2.4.0")
        system = self.prefix.variables("OS")["OS"]
        self.assertNotIn("%", system)
        odd = "C:\\t%OS%x\\uninstaller.exe"
        decoy = f"C:\\t{system}x\\uninstaller.exe"
        for path in (odd, decoy):
            os.makedirs(os.path.dirname(self.unix(path)), exist_ok=True)
            self.addCleanup(shutil.rmtree, os.path.dirname(self.unix(path)), True)
        shutil.copy(harness.UNINSTALLER_EXE, self.unix(odd))
        self.write(decoy, "decoy")
        result = self.prefix.wine(odd, "-silent", "-auto-delete", timeout=60)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(self.wait_until_gone(self.unix(odd)), "the executable deletes itself")
        time.sleep(1)
        self.assertTrue(os.path.exists(self.unix(decoy)), "the folder's expanded twin stays")

    def test_a_current_folder_inside_the_install_folder_does_not_keep_it(self):
        # As a shortcut's "Start in" or a scheduler starts it; cmd itself stays elsewhere,
        # since a folder that is any process's current folder cannot be deleted.
        for program in ("outside", "inside"):
            with self.subTest(program=program):
                key, inside = self.make_install()
                exe = inside if program == "inside" else self.exe
                start_in = windows_join(self.install, "bin")
                # Lines do not pass through "start"; its exit code is the uninstaller's.
                code, _ = self.prefix.cmd_redirected("start", "", "/wait", "/d", start_in, exe,
                                                     "-silent", timeout=120)
                self.assertEqual(code, 0)
                self.assertFalse(os.path.exists(self.unix(self.install)), "install folder")
                self.assertFalse(self.prefix.reg_exists(key), "uninstall record")

if __name__ == "__main__":
    unittest.main(verbosity=2)
