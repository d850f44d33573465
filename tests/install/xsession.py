"""A private X server and a clean environment for running the bar in tests."""

import os
import re
import select
import shutil
import subprocess
import tempfile
import time

DEADLINE = 60  # seconds; generous, since the machine may be busy


class Failure(Exception):
    pass


def require(condition, message):
    if not condition:
        raise Failure(message)


def need_tools(*tools):
    missing = [tool for tool in tools if shutil.which(tool) is None]
    require(not missing, f"missing tools {missing}: run scripts/install-deps.sh test package")


class PrivateDisplay:
    """Xvfb on a display number of its own choosing, plus HOME and the XDG
    folders in a temporary folder, so nothing reaches the user's session."""

    def __init__(self, width=1600, height=900):
        self.size = (width, height)

    def __enter__(self):
        self.folder = tempfile.mkdtemp(prefix="yz-xvfb-")
        read_end, write_end = os.pipe()
        self.server = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-nolisten", "tcp",
             "-screen", "0", f"{self.size[0]}x{self.size[1]}x24"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        number = b""
        end = time.monotonic() + DEADLINE
        while not number.endswith(b"\n"):
            ready, _, _ = select.select([read_end], [], [], max(0.0, end - time.monotonic()))
            chunk = os.read(read_end, 16) if ready else b""
            if not chunk:
                os.close(read_end)
                self.__exit__(None, None, None)
                raise Failure("Xvfb did not start")
            number += chunk
        os.close(read_end)
        self.display = ":" + number.decode().strip()

        env = {key: value for key, value in os.environ.items()
               if key not in ("WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "XDG_SESSION_TYPE",
                              "DBUS_SESSION_BUS_ADDRESS", "SESSION_MANAGER", "XAUTHORITY",
                              "QT_SCALE_FACTOR", "QT_SCREEN_SCALE_FACTORS")}
        for name in ("HOME", "XDG_RUNTIME_DIR", "XDG_CONFIG_HOME", "XDG_DATA_HOME",
                     "XDG_CACHE_HOME"):
            path = os.path.join(self.folder, name.lower())
            os.mkdir(path, 0o700)
            env[name] = path
        env["DISPLAY"] = self.display
        # libxkbcommon-x11 strndup()s atom names that have no terminating NUL,
        # which is sound but trips AddressSanitizer's strict string checks.
        if "ASAN_OPTIONS" in env:
            env["ASAN_OPTIONS"] += ":strict_string_checks=0"
        env.setdefault("LANG", "C.UTF-8")
        self.env = env
        return self

    def __exit__(self, *_):
        self.server.terminate()
        try:
            self.server.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            self.server.kill()
            self.server.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def run(self, *command):
        return subprocess.run(command, env=self.env, capture_output=True, text=True,
                              timeout=DEADLINE, check=True).stdout

    def window_of(self, process, window_class):
        """The mapped window of `process` with WM_CLASS class `window_class`;
        waits for it to appear."""
        search = subprocess.Popen(
            ["xdotool", "search", "--sync", "--all", "--onlyvisible", "--pid", str(process.pid),
             "--class", f"^{re.escape(window_class)}$"],
            env=self.env, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        end = time.monotonic() + DEADLINE
        while search.poll() is None and process.poll() is None and time.monotonic() < end:
            time.sleep(0.1)
        if search.poll() is None:
            search.kill()
            search.wait()
            require(process.poll() is None,
                    f"the program exited with status {process.returncode} before its window "
                    f"appeared{output_of(process)}")
            raise Failure(f"no mapped window of class {window_class} for process {process.pid} "
                          f"within {DEADLINE} s")
        windows = search.stdout.read().split()
        require(search.returncode == 0 and windows,
                f"xdotool found no window of class {window_class}: {' '.join(windows)}")
        return windows[0]

    def geometry(self, window):
        values = dict(line.split("=", 1) for line in
                      self.run("xdotool", "getwindowgeometry", "--shell", window).split())
        return (int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"]))

    def window_class(self, window):
        text = self.run("xprop", "-id", window, "WM_CLASS")
        return re.findall(r'"([^"]*)"', text)

    def click(self, window, x, y):
        self.run("xdotool", "mousemove", "--sync", "--window", window, str(x), str(y))
        self.run("xdotool", "click", "1")


def launch(command, cwd, env):
    """Starts `command` with its output going to a file that output_of reads;
    a pipe nobody reads could fill and stall it."""
    log = tempfile.TemporaryFile()
    process = subprocess.Popen(command, cwd=cwd, env=env, stdout=log, stderr=subprocess.STDOUT)
    process.log = log
    return process


def output_of(process):
    """What a process started by launch() has written so far."""
    log = getattr(process, "log", None)
    if log is None:
        return ""
    log.seek(0)
    text = log.read().decode(errors="replace")
    return f":\n{text}" if text else ""


def wait_for_exit(process, what):
    try:
        return process.wait(timeout=DEADLINE)
    except subprocess.TimeoutExpired:
        process.kill()
        process.wait()
        raise Failure(f"{what} did not exit within {DEADLINE} s")


def stop(process):
    if process.poll() is None:
        process.terminate()
        try:
            process.wait(timeout=DEADLINE)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()
