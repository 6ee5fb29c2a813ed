"""The shipped executable needs nothing beyond what Windows brings."""

import os
import re
import shutil
import subprocess
import unittest

SYSTEM_DLLS = {"advapi32.dll", "kernel32.dll", "msvcrt.dll", "shell32.dll", "user32.dll",
               "gdi32.dll", "gdiplus.dll", "ole32.dll", "oleaut32.dll", "comctl32.dll",
               "uxtheme.dll", "dwmapi.dll", "msimg32.dll", "psapi.dll", "shlwapi.dll",
               "combase.dll", "propsys.dll", "version.dll", "imm32.dll", "winmm.dll",
               "api-ms-win-core-winrt-l1-1-0.dll", "ntdll.dll", "shcore.dll", "oleacc.dll"}


class Imports(unittest.TestCase):
    def test_only_system_dlls_are_imported(self):
        objdump = shutil.which("x86_64-w64-mingw32-objdump")
        if not objdump:
            raise unittest.SkipTest("no MinGW objdump")
        out = subprocess.run([objdump, "-p", os.environ["UNINSTALLER_EXE"]], check=True,
                             capture_output=True, text=True).stdout
        dlls = {name.lower() for name in re.findall(r"DLL Name: (\S+)", out)}
        self.assertIn("kernel32.dll", dlls)
        self.assertEqual(dlls - SYSTEM_DLLS, set())
        self.assertIn("asInvoker", subprocess.run(
            ["strings", os.environ["UNINSTALLER_EXE"]], capture_output=True, text=True).stdout)


if __name__ == "__main__":
    unittest.main(verbosity=2)
