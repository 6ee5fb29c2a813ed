"""The folder guard end to end: per-user records whose install folder lies
somewhere no delete may reach, each holding the product's executable, removed
by `-silent` from cmd.exe. Nothing may go: not the folder, not the data
folder, not the desktop shortcut, not the record."""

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


class GuardedLocations(harness.PrefixFiles, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = harness.Prefix()
        cls.exe = cls.prefix.install_uninstaller()
        folders = cls.prefix.variables("APPDATA", "USERPROFILE")
        cls.data = windows_join(folders["APPDATA"], "Velmar Software", harness.PRODUCT)
        cls.shortcut = windows_join(folders["USERPROFILE"], "Desktop", harness.PRODUCT + ".lnk")

    def setUp(self):
        self.prefix.remove_records()
        self.addCleanup(self.prefix.remove_records)
        self.settings = windows_join(self.data, "settings.ini")
        self.write(self.settings)
        self.addCleanup(self.remove_tree, self.data)
        self.write(self.shortcut, "shortcut")
        self.addCleanup(os.remove, self.unix(self.shortcut))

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
        """Returns the reason line."""
        key = self.prefix.write_record("HKCU", location, "2.4.0")
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=120)
        self.assertEqual(code, 1, lines)
        self.assertEqual(lines[:len(SILENT_FAILED)], SILENT_FAILED)
        self.assertEqual(len(lines), len(SILENT_FAILED) + 1, lines)
        reason = lines[-1]
        self.assertTrue(reason.startswith("<!> "), reason)
        self.assertTrue(reason.lower().endswith("nothing was removed."), reason)
        self.assertNotIn("\\\\?\\", reason, "paths as the user writes them")
        with open(self.unix(canary)) as f:
            self.assertEqual(f.read(), "canary")
        product = windows_join(ntpath.dirname(canary), "VelPrint.exe")
        self.assertTrue(os.path.exists(self.unix(product)))
        self.assertTrue(os.path.exists(self.unix(self.settings)), "data folder")
        self.assertTrue(os.path.exists(self.unix(self.shortcut)), "desktop shortcut")
        self.assertTrue(self.prefix.reg_exists(key), "uninstall record")
        return reason

    # Scenarios -------------------------------------------------------------------------

    def test_admin_share_of_the_program_folder(self):
        canary = self.make_product_folder("C:\\Program Files\\" + harness.PRODUCT)
        self.assert_nothing_removed("\\\\localhost\\C$\\Program Files\\" + harness.PRODUCT,
                                    canary)

    def test_long_path_prefix_over_the_network(self):
        canary = self.make_product_folder("C:\\Program Files\\" + harness.PRODUCT)
        reason = self.assert_nothing_removed(
            "\\\\?\\UNC\\127.0.0.1\\c$\\Program Files\\" + harness.PRODUCT, canary)
        self.assertIn('"\\\\127.0.0.1\\c$\\Program Files\\' + harness.PRODUCT + '"', reason)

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
        reason = self.assert_nothing_removed(windows_join(link, harness.PRODUCT), canary)
        self.assertIn('"C:\\windows\\' + harness.PRODUCT + '"',
                      reason.replace("WINDOWS", "windows"))

    def test_data_folder_whose_real_location_is_inside_the_windows_folder(self):
        company = ntpath.dirname(self.data)
        self.remove_tree(company)
        inside = "C:\\windows\\velmar company"
        os.makedirs(self.unix(inside))
        self.addCleanup(self.remove_tree, inside)
        os.symlink(self.unix(inside), self.unix(company))
        self.addCleanup(self.remove_tree, company)
        self.write(self.settings)
        install = "C:\\velmar apps\\" + harness.PRODUCT
        canary = self.make_product_folder(install)
        reason = self.assert_nothing_removed(install, canary)
        self.assertIn('"C:\\windows\\velmar company\\' + harness.PRODUCT + '"',
                      reason.replace("WINDOWS", "windows"))


if __name__ == "__main__":
    unittest.main()
