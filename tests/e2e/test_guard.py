"""The folder guard end to end: per-user records whose install folder lies
somewhere no delete may reach, each holding the product's executable, removed
by `-silent` from cmd.exe. Nothing may go: not the folder, not the data
folder, not the record."""

import ntpath
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import SILENT_FAILED, windows_join  # noqa: E402

PROFILE_LIST = "HKLM\\SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\ProfileList"
OTHER_USER_KEY = PROFILE_LIST + "\\S-1-5-21-1000-2000-3000-4343"


class GuardedLocations(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = harness.Prefix()
        cls.exe = cls.prefix.install_uninstaller()
        out = cls.prefix.wine("cmd", "/c", "echo", "%APPDATA%", check=True).stdout
        cls.data = windows_join(out.strip().splitlines()[-1].strip(), "Velmar Software",
                                harness.PRODUCT)

    def setUp(self):
        self.prefix.remove_records()
        self.addCleanup(self.prefix.remove_records)
        self.settings = windows_join(self.data, "settings.ini")
        self.write(self.settings)
        self.addCleanup(self.remove_tree, self.data)

    def unix(self, path):
        return self.prefix.unix_path(path)

    def write(self, path, text="data"):
        unix = self.unix(path)
        os.makedirs(os.path.dirname(unix), exist_ok=True)
        with open(unix, "w") as f:
            f.write(text)

    def remove_tree(self, path):
        unix = self.unix(path)
        if os.path.islink(unix):
            os.remove(unix)
        elif os.path.exists(unix):
            shutil.rmtree(unix)

    def make_product_folder(self, folder):
        """The product's executable and a canary in a folder on drive C."""
        self.addCleanup(self.remove_tree, folder)
        self.write(windows_join(folder, "VelPrint.exe"), "product")
        canary = windows_join(folder, "velmar canary.txt")
        self.write(canary, "canary")
        return canary

    def add_other_user(self, profile):
        self.prefix.wine("reg", "add", OTHER_USER_KEY, "/v", "ProfileImagePath", "/t",
                         "REG_EXPAND_SZ", "/d", profile, "/f", "/reg:64", check=True)
        self.addCleanup(self.prefix.wine, "reg", "delete", OTHER_USER_KEY, "/f", "/reg:64")

    def assert_nothing_removed(self, location, canary):
        key = self.prefix.write_record("HKCU", location, "2.4.0")
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=120)
        self.assertEqual(code, 1, lines)
        # A reason may follow the error line.
        self.assertEqual(lines[:len(SILENT_FAILED)], SILENT_FAILED)
        with open(self.unix(canary)) as f:
            self.assertEqual(f.read(), "canary")
        product = windows_join(ntpath.dirname(canary), "VelPrint.exe")
        self.assertTrue(os.path.exists(self.unix(product)))
        self.assertTrue(os.path.exists(self.unix(self.settings)), "data folder")
        self.assertTrue(self.prefix.reg_exists(key), "uninstall record")

    # Scenarios -------------------------------------------------------------------------

    def test_admin_share_of_the_program_folder(self):
        canary = self.make_product_folder("C:\\Program Files\\" + harness.PRODUCT)
        self.assert_nothing_removed("\\\\localhost\\C$\\Program Files\\" + harness.PRODUCT,
                                    canary)

    def test_long_path_prefix_over_the_network(self):
        canary = self.make_product_folder("C:\\Program Files\\" + harness.PRODUCT)
        self.assert_nothing_removed(
            "\\\\?\\UNC\\127.0.0.1\\c$\\Program Files\\" + harness.PRODUCT, canary)

    def test_device_path_of_the_program_folder(self):
        canary = self.make_product_folder("C:\\Program Files\\" + harness.PRODUCT)
        self.assert_nothing_removed("\\\\.\\C:\\Program Files\\" + harness.PRODUCT, canary)

    def test_folder_inside_the_windows_folder(self):
        canary = self.make_product_folder("C:\\windows\\" + harness.PRODUCT)
        self.assert_nothing_removed("C:\\WINDOWS\\" + harness.PRODUCT + "\\", canary)

    def test_folder_inside_windows_shared_data(self):
        canary = self.make_product_folder("C:\\ProgramData\\Microsoft\\" + harness.PRODUCT)
        self.assert_nothing_removed("C:\\ProgramData\\Microsoft\\" + harness.PRODUCT, canary)

    def test_folder_in_another_users_profile_whatever_its_letter_case(self):
        self.add_other_user("%SystemDrive%\\users\\Änne Velmar")
        self.addCleanup(self.remove_tree, "C:\\users\\Änne Velmar")
        install = "C:\\users\\Änne Velmar\\AppData\\Local\\Programs\\" + harness.PRODUCT
        canary = self.make_product_folder(install)
        self.assert_nothing_removed(install.replace("Änne", "änne"), canary)

    def test_link_whose_real_location_is_inside_the_windows_folder(self):
        canary = self.make_product_folder("C:\\windows\\" + harness.PRODUCT)
        link = "C:\\velmar link"
        os.symlink(self.unix("C:\\windows"), self.unix(link))
        self.addCleanup(self.remove_tree, link)
        self.assert_nothing_removed(windows_join(link, harness.PRODUCT), canary)


if __name__ == "__main__":
    unittest.main()
