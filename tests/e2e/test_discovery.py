"""Which installation the uninstaller finds, and what a damaged record does."""

import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import SILENT_OK  # noqa: E402

USER_FOLDER = "C:\\Apps\\User\\Velmar Printing"
MACHINE_FOLDER = "C:\\Apps\\Machine\\Velmar Printing"


class Discovery(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = harness.Prefix()
        cls.exe = cls.prefix.install_uninstaller()

    def setUp(self):
        self.prefix.remove_records()
        self.addCleanup(self.prefix.remove_records)
        for folder in (USER_FOLDER, MACHINE_FOLDER):
            unix = self.prefix.unix_path(folder)
            os.makedirs(unix, exist_ok=True)
            with open(os.path.join(unix, "VelPrint.exe"), "w") as f:
                f.write("product")
            self.addCleanup(shutil.rmtree, unix, True)

    def exists(self, folder):
        return os.path.exists(self.prefix.unix_path(folder))

    def test_per_user_record_wins_over_the_per_machine_one(self):
        user = self.prefix.write_record("HKCU", USER_FOLDER + "\\", "3.1")
        machine = self.prefix.write_record("HKLM", MACHINE_FOLDER + "\\", "3.1")
        self.assertEqual(self.prefix.cmd_redirected(self.exe, "-silent"), (0, SILENT_OK))
        self.assertFalse(self.exists(USER_FOLDER))
        self.assertFalse(self.prefix.reg_exists(user))
        self.assertTrue(self.exists(MACHINE_FOLDER), "the per-machine install is not touched")
        self.assertTrue(self.prefix.reg_exists(machine))

    def test_version_that_is_no_number_does_not_stop_the_removal(self):
        key = self.prefix.write_record("HKLM", MACHINE_FOLDER + "\\", "2.0.1-beta")
        self.assertEqual(self.prefix.cmd_redirected(self.exe, "-silent"), (0, SILENT_OK))
        self.assertFalse(self.exists(MACHINE_FOLDER))
        self.assertFalse(self.prefix.reg_exists(key))

    def test_install_location_of_the_wrong_kind_deletes_nothing(self):
        key = self.prefix.write_record("HKCU")
        self.prefix.reg_add(key, "InstallLocation", "7", "REG_DWORD")
        self.prefix.reg_add(key, "DisplayVersion", "00ff", "REG_BINARY")
        self.assertEqual(self.prefix.cmd_redirected(self.exe, "-help")[0], 0)
        # A value that cannot be read as text is a missing one: no folder to remove.
        self.assertEqual(self.prefix.cmd_redirected(self.exe, "-silent"), (0, SILENT_OK))
        self.assertFalse(self.prefix.reg_exists(key))
        self.assertTrue(self.exists(USER_FOLDER) and self.exists(MACHINE_FOLDER))
        self.assertTrue(os.path.exists(os.path.join(self.prefix.drive_c, "windows")))


if __name__ == "__main__":
    unittest.main(verbosity=2)
