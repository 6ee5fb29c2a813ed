"""Silent removal end to end: a scripted installation removed by `-silent`
from cmd.exe, checked on disk and in the registry."""

import os
import shutil
import stat
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import harness  # noqa: E402
from harness import SILENT_FAILED, SILENT_OK, windows_join  # noqa: E402


class SilentRemoval(harness.PrefixFiles, unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.prefix = harness.Prefix()
        cls.exe = cls.prefix.install_uninstaller()
        cls.folders = cls.prefix.variables("APPDATA", "USERPROFILE", "TEMP", "LOCALAPPDATA")
        cls.holder = cls.prefix.install_test_tools()

    def setUp(self):
        self.prefix.remove_records()
        self.install = windows_join(self.folders["LOCALAPPDATA"], "Programs", harness.PRODUCT)
        self.data = windows_join(self.folders["APPDATA"], "Velmar Software", harness.PRODUCT)
        self.shortcut = windows_join(self.folders["USERPROFILE"], "Desktop",
                                     harness.PRODUCT + ".lnk")
        self.addCleanup(self.remove_tree, self.install)
        self.addCleanup(self.remove_tree, self.data)

    # The installation ------------------------------------------------------------------

    def remove_tree(self, path):
        unix = self.unix(path)
        if os.path.lexists(unix):
            for folder, _, files in os.walk(unix):
                for name in files:
                    target = os.path.join(folder, name)
                    if not os.path.islink(target):
                        os.chmod(target, 0o644)
            if os.path.islink(unix):
                os.remove(unix)
            else:
                shutil.rmtree(unix)

    def make_shortcut(self, link, target):
        tool = windows_join(harness.TOOLS_FOLDER, "make_shortcut.exe")
        shutil.copy(os.environ["MAKE_SHORTCUT_EXE"], self.unix(tool))
        os.makedirs(os.path.dirname(self.unix(link)), exist_ok=True)
        self.prefix.wine(tool, link, target, check=True)
        with open(self.unix(link), "rb") as f:
            self.assertEqual(f.read(4), b"L\0\0\0", "a real shell link")

    def make_install(self, hive="HKCU", install=None, location=None):
        install = install or self.install
        self.install = install
        self.addCleanup(self.remove_tree, install)
        count = 0
        for group in range(8):
            for part in range(5):
                folder = windows_join(install, f"modules {group}", f"part {part}")
                for index in range(52):
                    self.write(windows_join(folder, f"file {index}.dll"), read_only=index % 9 == 0)
                    count += 1
        self.write(windows_join(install, "VelPrint.exe"), read_only=True)
        self.assertGreaterEqual(count, 2000)
        self.write(windows_join(self.data, "settings.ini"))
        self.make_shortcut(self.shortcut, windows_join(install, "VelPrint.exe"))
        self.addCleanup(lambda: os.path.exists(self.unix(self.shortcut)) and
                        os.remove(self.unix(self.shortcut)))
        key = self.prefix.write_record(hive, install + "\\" if location is None else location,
                                       "2.4.0")
        return key

    def assert_removed(self, key, data_kept=False):
        self.assertFalse(os.path.exists(self.unix(self.install)), "install folder")
        self.assertEqual(os.path.exists(self.unix(self.data)), data_kept, "data folder")
        self.assertFalse(os.path.exists(self.unix(self.shortcut)), "desktop shortcut")
        self.assertFalse(self.prefix.reg_exists(key), "uninstall record")

    # Scenarios -------------------------------------------------------------------------

    def test_per_user_install_is_removed_completely(self):
        key = self.make_install()
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
        self.assertEqual((code, lines), (0, SILENT_OK))
        self.assert_removed(key)

    def test_keep_app_data_and_location_without_trailing_backslash(self):
        key = self.make_install(location=self.install)
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", "-keep-app-data",
                                                 timeout=300)
        self.assertEqual((code, lines), (0, SILENT_OK))
        self.assert_removed(key, data_kept=True)

    def test_per_machine_install_is_removed_with_its_record(self):
        key = self.make_install("HKLM", install="C:\\Program Files\\" + harness.PRODUCT)
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
        self.assertEqual((code, lines), (0, SILENT_OK))
        self.assert_removed(key)
        self.assertFalse(self.prefix.wine("reg", "query", key, "/reg:64").returncode == 0)

    def test_file_in_use_fails_the_run_and_a_second_run_succeeds(self):
        key = self.make_install()
        held = windows_join(self.install, "modules 3", "part 1", "file 5.dll")
        holder = subprocess.Popen([harness.WINE_RUN, self.prefix.root, self.holder, held, "120"],
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), "holding")
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
        self.assertEqual((code, lines), (1, SILENT_FAILED + [
            f'<!> "{held}" could not be deleted: Sharing violation.']))
        self.assertTrue(os.path.exists(self.unix(held)))
        self.assertTrue(os.path.exists(self.unix(windows_join(self.install, "VelPrint.exe"))))
        self.assertTrue(self.prefix.reg_exists(key), "the record stays for a retry")

        open(self.unix(held) + ".release", "w").close()
        holder.wait(timeout=60)
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
        self.assertEqual((code, lines), (0, SILENT_OK))
        self.assert_removed(key)

    def test_directory_link_inside_the_install_folder_keeps_its_target(self):
        key = self.make_install()
        outside = "C:\\velmar outside"
        self.addCleanup(self.remove_tree, outside)
        self.write(windows_join(outside, "precious.txt"), "keep me")
        os.makedirs(self.unix(windows_join(outside, "empty")), exist_ok=True)
        os.symlink(self.unix(outside), self.unix(windows_join(self.install, "linked")))
        os.symlink(self.unix(windows_join(outside, "empty")),
                   self.unix(windows_join(self.install, "modules 1", "linked empty")))
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
        with open(self.unix(windows_join(outside, "precious.txt"))) as f:
            self.assertEqual(f.read(), "keep me")
        self.assertTrue(os.path.isdir(self.unix(windows_join(outside, "empty"))))
        self.assertTrue(os.path.exists(self.unix(windows_join(self.install, "VelPrint.exe"))))
        # Wine cannot remove a Unix folder link from the Windows side, so it
        # stays, and the run must not claim success; it names the link it met first.
        self.assertTrue(os.path.islink(self.unix(windows_join(self.install, "linked"))))
        self.assertEqual((code, lines[:3]), (1, SILENT_FAILED))
        self.assertIn(lines[3:], [
            [f'<!> The folder "{link}" is a link to another place and was left in place.']
            for link in (windows_join(self.install, "linked"),
                         windows_join(self.install, "modules 1", "linked empty"))])
        self.assertTrue(self.prefix.reg_exists(key))

    def test_unsafe_install_locations_delete_nothing(self):
        profile = self.folders["USERPROFILE"]
        company = windows_join(self.folders["APPDATA"], "Velmar Software")
        taxes = windows_join(profile, "Documents", "Taxes 2024")
        not_the_product = "The install folder \"{}\" does not hold Velmar Printing"
        # Location: (a file that must stay, the reason line; None where the
        # folder guard words it).
        cases = {
            "C:\\": ("C:\\velmar canary.txt",
                      "The install location \"C:\\\" is the root of a drive or share"),
            "C:\\windows": ("C:\\windows\\velmar canary.txt", None),
            profile: (windows_join(profile, "velmar canary.txt"), None),
            "C:\\users": ("C:\\users\\velmar canary.txt", None),
            harness.PRODUCT: (None, "The install location \"Velmar Printing\" is not an absolute path"),
            "\\\\server\\share": (None, "The install location \"\\\\server\\share\" is the root "
                                        "of a drive or share"),
            profile + "\\Desktop": (windows_join(profile, "Desktop", "velmar canary.txt"), None),
            company: (windows_join(company, "Other Product", "settings.ini"),
                      not_the_product.format(company)),
            taxes: (windows_join(taxes, "return.pdf"), not_the_product.format(taxes)),
            "C:\\Program Files\\Internet Explorer\\": (
                "C:\\Program Files\\Internet Explorer\\velmar canary.txt",
                not_the_product.format("C:\\Program Files\\Internet Explorer\\")),
            self.install + "\\*": (None, f"The install location \"{self.install}\\*\" holds a wildcard"),
            self.install + ":stream": (None, f"The install location \"{self.install}:stream\" names a "
                                       "stream"),
        }
        self.write(windows_join(self.data, "settings.ini"))
        self.write(windows_join(self.install, "VelPrint.exe"))
        self.write(self.shortcut)
        self.addCleanup(os.remove, self.unix(self.shortcut))
        for location, (canary, reason) in cases.items():
            with self.subTest(location=location):
                if canary:
                    self.write(canary, "canary")
                    self.addCleanup(os.remove, self.unix(canary))
                key = self.prefix.write_record("HKCU", location)
                code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=120)
                self.assertEqual((code, lines[:3]), (1, SILENT_FAILED))
                if reason:
                    self.assertEqual(lines[3:], ["<!> " + reason + ": nothing was removed."])
                else:
                    self.assertEqual(len(lines), 4, lines)
                    self.assertTrue(lines[3].startswith("<!> "), lines)
                    self.assertTrue(lines[3].endswith(" Nothing was removed."), lines)
                if canary:
                    self.assertTrue(os.path.exists(self.unix(canary)))
                for kept in (self.shortcut, windows_join(self.data, "settings.ini"),
                             windows_join(self.install, "VelPrint.exe")):
                    self.assertTrue(os.path.exists(self.unix(kept)), kept)
                self.assertTrue(self.prefix.reg_exists(key))
                self.prefix.remove_records()

    def test_forms_of_the_install_location(self):
        """Quoted, expandable, empty and file locations: the folder, or nothing, is removed."""
        location = self.folders["LOCALAPPDATA"] + "\\Programs\\" + harness.PRODUCT
        stray = windows_join(self.folders["TEMP"], "Velmar Printing.txt")
        cases = [
            # (the value, its kind, the install folder is the record's)
            (f'"{self.install}\\"', "REG_SZ", True),
            ("%LOCALAPPDATA%\\Programs\\" + harness.PRODUCT, "REG_EXPAND_SZ", True),
            ("", "REG_SZ", False),
            (stray, "REG_SZ", False),
        ]
        self.assertEqual(location, self.install)
        self.addCleanup(lambda: os.path.exists(self.unix(stray)) and os.remove(self.unix(stray)))
        for value, kind, folder_named in cases:
            with self.subTest(value=value, kind=kind):
                self.write(windows_join(self.install, "VelPrint.exe"), read_only=True)
                self.write(windows_join(self.install, "modules", "file.dll"))
                self.write(windows_join(self.data, "settings.ini"))
                self.write(self.shortcut)
                self.write(stray)
                key = self.prefix.write_record("HKCU")
                self.prefix.reg_add(key, "InstallLocation", value, kind)
                code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=120)
                self.assertEqual((code, lines), (0, SILENT_OK))
                self.assertEqual(os.path.exists(self.unix(self.install)), not folder_named)
                self.assertFalse(os.path.exists(self.unix(self.data)), "data folder")
                self.assertFalse(os.path.exists(self.unix(self.shortcut)), "desktop shortcut")
                self.assertFalse(self.prefix.reg_exists(key), "uninstall record")
                self.assertTrue(os.path.exists(self.unix(stray)), "a file is no install folder")

    def test_install_location_of_100_kb_fails_without_touching_anything(self):
        self.write(windows_join(self.install, "VelPrint.exe"))
        self.write(windows_join(self.data, "settings.ini"))
        self.write(self.shortcut)
        self.addCleanup(os.remove, self.unix(self.shortcut))
        # Far too long for a command line: imported from a file.
        value = self.install + "\\" + "a" * (100 * 1024)
        key = "HKEY_CURRENT_USER\\" + harness.RECORD
        escaped = value.replace("\\", "\\\\")
        text = (f'Windows Registry Editor Version 5.00\r\n\r\n[{key}]\r\n'
                f'"InstallLocation"="{escaped}"\r\n')
        reg_file = windows_join(harness.TOOLS_FOLDER, "long location.reg")
        with open(self.unix(reg_file), "wb") as f:
            f.write(b"\xff\xfe" + text.encode("utf-16-le"))
        self.prefix.wine("reg", "import", reg_file, check=True)
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=120)
        self.assertEqual((code, lines[:3]), (1, SILENT_FAILED))
        self.assertEqual(len(lines), 4, lines[3:4])
        self.assertTrue(lines[3].startswith(f"<!> The install location \"{self.install}\\aaa"))
        # Shortened in the middle: the path's end stays.
        self.assertTrue(lines[3].endswith("..." + "a" * 129 + "\" is longer than 32,767 "
                                          "characters: nothing was removed."), lines[3])
        for kept in (self.shortcut, windows_join(self.data, "settings.ini"),
                     windows_join(self.install, "VelPrint.exe")):
            self.assertTrue(os.path.exists(self.unix(kept)), kept)
        self.assertTrue(self.prefix.reg_exists(key))

    # A read-only shortcut, the product running -------------------------------------------

    def running_product_ids(self):
        """The process ids of every running VelPrint.exe, in order, as wmic lists them."""
        out = subprocess.run([harness.WINE_RUN, self.prefix.root, "wmic", "process", "get",
                              "name,processid"], capture_output=True, timeout=60).stdout
        rows = [line.split() for line in out.decode("utf-16", errors="replace").splitlines()]
        return sorted(int(row[1]) for row in rows
                      if len(row) == 2 and row[0].lower() == "velprint.exe")

    def contents(self, *paths):
        """Every file at or below the paths with its size and mode: what a removal would change."""
        found = {}
        for path in paths:
            unix = self.unix(path)
            if os.path.isfile(unix):
                found[unix] = (os.path.getsize(unix), os.stat(unix).st_mode)
            for folder, _, files in os.walk(unix):
                for name in files:
                    file = os.path.join(folder, name)
                    found[file] = (os.path.getsize(file), os.stat(file).st_mode)
        return found

    def test_read_only_desktop_shortcut_is_removed(self):
        key = self.make_install()
        os.chmod(self.unix(self.shortcut), stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
        self.assertEqual((code, lines), (0, SILENT_OK))
        self.assert_removed(key)

    def test_running_product_refuses_the_removal_and_nothing_is_touched(self):
        key = self.make_install()
        product = windows_join(self.install, "VelPrint.exe")
        os.chmod(self.unix(product), 0o644)
        shutil.copy(os.path.join(harness.TOOLS_DIR, "timeout.exe"), self.unix(product))
        self.assertEqual(self.running_product_ids(), [])
        self.prefix.start_copies(self, product)
        ids = self.running_product_ids()
        self.assertEqual(len(ids), 2)
        before = self.contents(self.install, self.data, self.shortcut)
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
        reason = (f'<!> "{product}" is running (processes {ids[0]}, {ids[1]}): close it and '
                  "try again. Nothing was removed.")
        self.assertEqual((code, lines), (1, SILENT_FAILED + [reason]))
        self.assertEqual(self.contents(self.install, self.data, self.shortcut), before)
        self.assertTrue(self.prefix.reg_exists(key), "uninstall record")

    # Links, retries and the company folder ----------------------------------------------

    def hold(self, path):
        """Holds the file open without sharing its deletion; the release function."""
        holder = subprocess.Popen([harness.WINE_RUN, self.prefix.root, self.holder, path, "120"],
                                  stdout=subprocess.PIPE, text=True)
        self.addCleanup(holder.stdout.close)
        self.addCleanup(holder.kill)
        self.assertEqual(holder.stdout.readline().strip(), "holding")

        def release():
            open(self.unix(path) + ".release", "w").close()
            holder.wait(timeout=60)
        return release

    def test_file_links_in_the_install_folder_stay_and_their_targets_survive(self):
        key = self.make_install()
        # Outside the prefix, below the run's own scratch folder; and inside it.
        outside = os.path.join(self.prefix.root, "outside the prefix")
        os.makedirs(outside, exist_ok=True)
        self.addCleanup(shutil.rmtree, outside, True)
        host_file = os.path.join(outside, "host notes.txt")
        with open(host_file, "w") as f:
            f.write("host")
        victim = "C:\\velmar victim"
        self.addCleanup(self.remove_tree, victim)
        self.write(windows_join(victim, "notes.txt"), "victim")
        link = windows_join(self.install, "bin", "notes.txt")
        deeper = windows_join(self.install, "bin", "deeper", "relative.txt")
        os.makedirs(os.path.dirname(self.unix(deeper)))
        os.symlink(host_file, self.unix(link))
        os.symlink(os.path.relpath(self.unix(windows_join(victim, "notes.txt")),
                                   os.path.dirname(self.unix(deeper))), self.unix(deeper))
        code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
        with open(host_file) as f:
            self.assertEqual(f.read(), "host")
        with open(self.unix(windows_join(victim, "notes.txt"))) as f:
            self.assertEqual(f.read(), "victim")
        self.assertTrue(os.path.islink(self.unix(link)))
        self.assertTrue(os.path.islink(self.unix(deeper)))
        self.assertEqual((code, lines), (1, SILENT_FAILED + [
            f'<!> The file "{link}" is a link to another place and was left in place.']))
        self.assertTrue(os.path.exists(self.unix(windows_join(self.install, "VelPrint.exe"))),
                        "the folder still shows it is the product's")
        self.assertFalse(os.path.exists(self.unix(windows_join(self.install, "modules 2"))))
        self.assertTrue(self.prefix.reg_exists(key))

    def test_a_retry_after_a_half_run_removes_a_folder_of_another_name(self):
        """The run from the install folder fails on a file in use; what shows the folder is
        the product's, and the record's uninstaller, stay for the retry."""
        install = windows_join(self.folders["LOCALAPPDATA"], "Programs", "Velmar Suite")
        key = self.make_install(install=install)
        uninstaller = windows_join(install, "unins000.exe")
        shutil.copy(harness.UNINSTALLER_EXE, self.unix(uninstaller))
        self.prefix.reg_add(key, "UninstallString", uninstaller)
        held = windows_join(install, "modules 4", "part 2", "file 7.dll")
        release = self.hold(held)
        code, lines = self.prefix.cmd_redirected(uninstaller, "-silent", timeout=300)
        self.assertEqual(code, 1)
        self.assertEqual(lines, SILENT_FAILED + [
            f'<!> "{held}" could not be deleted: Sharing violation.'])
        for kept in (held, windows_join(install, "VelPrint.exe"), uninstaller):
            self.assertTrue(os.path.exists(self.unix(kept)), kept)
        self.assertFalse(os.path.exists(self.unix(windows_join(install, "modules 1"))))
        self.assertTrue(self.prefix.reg_exists(key), "the record stays for a retry")

        release()
        code, lines = self.prefix.cmd_redirected(uninstaller, "-silent", timeout=300)
        self.assertEqual((code, lines), (0, SILENT_OK))
        self.assert_removed(key)

    def test_uninstaller_named_by_the_one_that_handed_over_is_kept_by_a_failed_run(self):
        key = self.make_install()
        own = windows_join(self.install, "unins000.exe")
        self.write(own, "the record's uninstaller")
        release = self.hold(windows_join(self.install, "modules 0", "part 0", "file 1.dll"))
        os.environ["VELMAR_UNINSTALLER_ORIGIN"] = own
        self.addCleanup(os.environ.pop, "VELMAR_UNINSTALLER_ORIGIN")
        code, _ = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
        self.assertEqual(code, 1)
        self.assertTrue(os.path.exists(self.unix(own)))
        release()
        code, _ = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
        self.assertEqual(code, 0)
        self.assert_removed(key)

    def test_company_folder_goes_with_the_data_folder_only_when_it_is_its_last_entry(self):
        company = os.path.dirname(self.unix(self.data))
        other = os.path.join(company, "Other Product", "settings.ini")
        elsewhere = self.unix("C:\\velmar company elsewhere")
        self.addCleanup(shutil.rmtree, elsewhere, True)
        self.addCleanup(lambda: os.path.islink(company) and os.remove(company))
        self.addCleanup(shutil.rmtree, company, True)

        def as_link():
            shutil.rmtree(company, True)
            os.makedirs(elsewhere, exist_ok=True)
            os.symlink(elsewhere, company)

        # (how the company folder is set up, whether it goes)
        cases = {"last entry": (lambda: None, True),
                 "another product's folder beside": (
                     lambda: self.write(windows_join(self.data, "..", "Other Product",
                                                     "settings.ini")), False),
                 "a link": (as_link, False)}
        for label, (arrange, goes) in cases.items():
            with self.subTest(label):
                arrange()
                key = self.make_install()
                code, lines = self.prefix.cmd_redirected(self.exe, "-silent", timeout=300)
                self.assertEqual((code, lines), (0, SILENT_OK))
                self.assert_removed(key)
                self.assertEqual(os.path.lexists(company), not goes)
                if label == "a link":
                    self.assertTrue(os.path.islink(company))
                    self.assertTrue(os.path.isdir(elsewhere))
                if label.startswith("another"):
                    self.assertTrue(os.path.exists(other))
                if os.path.islink(company):
                    os.remove(company)
                shutil.rmtree(company, True)


if __name__ == "__main__":
    unittest.main()
