"""Whole-program scenarios: a Wine prefix with a scripted installation of the
product, the uninstaller run from cmd.exe as a user or a script would run it,
and checks on exit code, console lines, files and registry.

Environment (set by CTest): E2E_ROOT (the run's throwaway prefix lives below
it, HOME too), WINE_RUN (cmake/wine-run), UNINSTALLER_EXE (the built program).
"""

import fcntl
import os
import pty
import re
import select
import shutil
import stat
import struct
import subprocess
import termios
import time
import unittest

ROOT = os.environ.get("E2E_ROOT", "")
WINE_RUN = os.environ.get("WINE_RUN", "")
UNINSTALLER_EXE = os.environ.get("UNINSTALLER_EXE", "")

PRODUCT = "Velmar Printing"
RECORD = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\" + PRODUCT
HIVES = {"HKCU": "HKEY_CURRENT_USER", "HKLM": "HKEY_LOCAL_MACHINE"}

SILENT_OK = ["", "(!) Uninstall type: silent", "(!) Successfully uninstalled!"]
SILENT_FAILED = ["", "(!) Uninstall type: silent", "<!> Error: an error occured"]
# The test tools the build makes beside the tests: timeout.exe (Wine has none) and hold_file.exe.
TOOLS_DIR = os.environ.get("E2E_TOOLS_DIR") or os.path.join(
    os.path.dirname(os.path.dirname(os.path.abspath(UNINSTALLER_EXE or "."))), "tests", "tools")

# Where tests keep the uninstaller when it must run outside the install folder.
TOOLS_FOLDER = "C:\\e2e"
UNINSTALLER = TOOLS_FOLDER + "\\uninstaller.exe"

_ESCAPES = re.compile(r"\x1b\[[0-9;?]*[ -/]*[@-~]|\x1b\][^\x07]*\x07|\x1b[()][0-9A-Za-z]")


class Prefix:
    """The run's Wine prefix, reached through wine-run, which also keeps HOME inside ROOT."""

    def __init__(self, root=ROOT):
        if not root or not WINE_RUN:
            raise unittest.SkipTest("E2E_ROOT and WINE_RUN are set by CTest")
        self.root = root
        self.drive_c = os.path.join(root, "prefix", "drive_c")

    def wine(self, *args, timeout=120, check=False):
        result = subprocess.run([WINE_RUN, self.root, *args], capture_output=True,
                                timeout=timeout, text=True, errors="replace")
        if check and result.returncode != 0:
            raise AssertionError(f"{args} failed ({result.returncode}): {result.stderr}")
        return result

    def restart_server(self):
        """A server that stays, as the run's own did, once the old one has gone; the next
        program must not meet a server on its way out."""
        subprocess.Popen(["wineserver", "-p"], env=self.env(), stdin=subprocess.DEVNULL,
                         stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                         start_new_session=True).wait()
        # The first program starts the prefix's services again, which keep any pipe open.
        deadline = time.monotonic() + 30
        while subprocess.run([WINE_RUN, self.root, "cmd", "/c", "echo"], stdin=subprocess.DEVNULL,
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                             timeout=60).returncode != 0:
            if time.monotonic() > deadline:
                raise AssertionError("the prefix's server did not come back")
            time.sleep(0.5)

    def env(self):
        """The environment wine-run uses, for tools that talk to the prefix's display."""
        out = subprocess.run([WINE_RUN, self.root, "--env"], capture_output=True, text=True,
                             check=True).stdout
        env = dict(os.environ)
        for assignment in re.findall(r"(\w+)=(\S+)", out):
            env[assignment[0]] = assignment[1].strip("'")
        return env

    def unix_path(self, windows_path):
        assert windows_path[:3].upper() == "C:\\", windows_path
        return os.path.join(self.drive_c, *windows_path[3:].split("\\"))

    # Registry, through Wine's own reg.exe.
    def reg_add(self, key, name, value, kind="REG_SZ"):
        self.wine("reg", "add", key, "/v", name, "/t", kind, "/d", value, "/f", check=True)

    def reg_delete(self, key):
        self.wine("reg", "delete", key, "/f")

    def reg_exists(self, key):
        """Only reg.exe's own "not found" means absent; any other failure of the tool is asked
        again and then raised, so that it is never read as a deleted key."""
        for _ in range(3):
            result = self.wine("reg", "query", key)
            if result.returncode == 0:
                return True
            if "Unable to find" in result.stdout + result.stderr:
                return False
        raise AssertionError(f"reg query {key} failed ({result.returncode}): "
                             f"{result.stdout} {result.stderr}")

    def install_uninstaller(self):
        os.makedirs(self.unix_path(TOOLS_FOLDER), exist_ok=True)
        shutil.copy(UNINSTALLER_EXE, self.unix_path(UNINSTALLER))
        return UNINSTALLER

    def variables(self, *names):
        """The values of environment variables as the prefix's cmd.exe sees them."""
        values = {}
        for name in names:
            out = self.wine("cmd", "/c", "echo", f"%{name}%", check=True).stdout
            values[name] = out.strip().splitlines()[-1].strip()
        return values

    def install_test_tools(self):
        """timeout.exe in the system folder and hold_file.exe beside the uninstaller; the latter's path."""
        system32 = self.unix_path("C:\\windows\\system32\\timeout.exe")
        if not os.path.exists(system32):
            shutil.copy(os.path.join(TOOLS_DIR, "timeout.exe"), system32)
        holder = windows_join(TOOLS_FOLDER, "hold_file.exe")
        shutil.copy(os.path.join(TOOLS_DIR, "hold_file.exe"), self.unix_path(holder))
        return holder

    def start_copies(self, test, program, count=2):
        """Starts the console program that many times, each waiting 120 s (as timeout.exe does),
        once each has said it runs; the test's clean-up ends them. The processes."""
        copies = [subprocess.Popen([WINE_RUN, self.root, program, "120"],
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
                  for _ in range(count)]
        for copy in copies:
            test.addCleanup(copy.wait)
            test.addCleanup(copy.kill)
            test.addCleanup(copy.stdout.close)
            copy.stdout.readline()  # it runs
        return copies

    def write_record(self, hive, install_location=None, version=None):
        key = f"{hive}\\{RECORD}"
        self.wine("reg", "add", key, "/f", check=True)
        if install_location is not None:
            self.reg_add(key, "InstallLocation", install_location)
        if version is not None:
            self.reg_add(key, "DisplayVersion", version)
        return key

    def remove_records(self):
        for hive in HIVES:
            self.reg_delete(f"{hive}\\{RECORD}")

    # Running a program from cmd.exe.
    def cmd_redirected(self, program, *args, timeout=120):
        """As a script runs it: output redirected to a file. Returns (exit code, lines)."""
        out_file = TOOLS_FOLDER + "\\out.txt"
        unix_out = self.unix_path(out_file)
        os.makedirs(os.path.dirname(unix_out), exist_ok=True)
        if os.path.exists(unix_out):
            os.remove(unix_out)
        result = self.wine("cmd", "/c", program, *args, ">" + out_file, timeout=timeout)
        with open(unix_out, "rb") as f:
            text = f.read().decode("utf-8", errors="replace")
        return result.returncode, split_lines(text)

    def cmd_terminal(self, program, *args, timeout=120):
        """As a user at a prompt sees it: cmd.exe in a pseudo-terminal. Returns (exit code, lines)."""
        master, slave = pty.openpty()
        # Wide enough that no line is wrapped by the terminal.
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", 50, 400, 0, 0))
        process = subprocess.Popen([WINE_RUN, self.root, "cmd", "/c", program, *args],
                                   stdin=slave, stdout=slave, stderr=slave, close_fds=True)
        os.close(slave)
        chunks = []
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([master], [], [], 0.2)
            if ready:
                try:
                    data = os.read(master, 65536)
                except OSError:  # the terminal closed with its last writer
                    break
                if not data:
                    break
                chunks.append(data)
            elif process.poll() is not None:
                break
        os.close(master)
        code = process.wait(timeout=max(1, deadline - time.monotonic()))
        text = _ESCAPES.sub("", b"".join(chunks).decode("utf-8", errors="replace"))
        return code, split_lines(text)


class PrefixFiles:
    """Files of a scenario's installation, written from the Linux side, for a test case that
    keeps its Prefix in `prefix`."""

    def unix(self, path):
        return self.prefix.unix_path(path)

    def write(self, path, text="data", read_only=False):
        unix = self.unix(path)
        os.makedirs(os.path.dirname(unix), exist_ok=True)
        with open(unix, "w") as f:
            f.write(text)
        if read_only:
            os.chmod(unix, stat.S_IRUSR | stat.S_IRGRP | stat.S_IROTH)


def windows_join(*parts):
    return "\\".join(part.rstrip("\\") for part in parts if part)


def split_lines(text):
    # A terminal turns the program's CR LF into CR CR LF; either is one line end.
    lines = re.sub(r"\r*\n", "\n", text).replace("\r", "\n").split("\n")
    if lines and lines[-1] == "":
        lines.pop()
    return lines


class Display:
    """The prefix's X display, for windows started outside a console."""

    def __init__(self, prefix):
        self.env = prefix.env()
        if "DISPLAY" not in self.env or not shutil.which("xdotool"):
            raise unittest.SkipTest("no X display for windows")

    def find_window(self, title, timeout=30):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = subprocess.run(["xdotool", "search", "--name", f"^{re.escape(title)}$"],
                                   capture_output=True, text=True, env=self.env)
            ids = found.stdout.split()
            if ids:
                return ids[0]
            time.sleep(0.2)
        return None

    def geometry(self, window):
        """The window's place and size on the screen: (x, y, width, height)."""
        out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window],
                             env=self.env, capture_output=True, text=True).stdout
        values = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return tuple(int(values[key]) for key in ("X", "Y", "WIDTH", "HEIGHT"))

    def press(self, window, key):
        subprocess.run(["xdotool", "windowactivate", "--sync", window], env=self.env,
                       capture_output=True)
        subprocess.run(["xdotool", "key", "--window", window, key], env=self.env, check=True)

    def park_pointer(self):
        """Moves the pointer to the screen's corner, where no window of a scenario lies, so
        that a control under the place where an earlier scenario left it shows no hover."""
        subprocess.run(["xdotool", "mousemove", "1279", "799"], env=self.env,
                       capture_output=True)

    def screenshot(self, path):
        subprocess.run(["import", "-window", "root", path], env=self.env, check=True,
                       capture_output=True)
