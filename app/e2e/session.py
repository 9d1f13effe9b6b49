"""An X server and the application under test, each started and stopped cleanly."""

import os
import select
import shutil
import signal
import subprocess
import tempfile

from probe import Probe


class XServer:
    """A private Xvfb; its display number is the one the server picked."""

    def __init__(self, width=1600, height=1000):
        read_end, write_end = os.pipe()
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24",
             "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        with os.fdopen(read_end) as pipe:
            ready, _, _ = select.select([pipe], [], [], 30)
            number = pipe.readline().strip() if ready else ""
        if not number:
            self.stop()
            raise RuntimeError("Xvfb did not start")
        self.display = f":{number}"

    def stop(self):
        self.process.terminate()
        try:
            self.process.wait(timeout=10)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()


class Home:
    """A temporary home with the user's folders, and a stand-in for the desktop's opener."""

    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.runtime = os.path.join(root, "runtime")
        self.probe = os.path.join(root, "probe")
        self.bin = os.path.join(root, "bin")
        self.opened = os.path.join(root, "opened.txt")
        for folder in (self.home, self.runtime, self.probe, self.bin):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        # No desktop runs here: what the application asks the desktop to open is written down.
        opener = os.path.join(self.bin, "xdg-open")
        with open(opener, "w") as out:
            out.write(f'#!/bin/sh\nprintf "%s\\n" "$*" >> "{self.opened}"\n')
        os.chmod(opener, 0o755)

    def environment(self, display):
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "XDG_", "DBUS_"))}
        env.update({
            "DISPLAY": display,
            "HOME": self.home,
            "XDG_CONFIG_HOME": os.path.join(self.home, ".config"),
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "DBUS_SESSION_BUS_ADDRESS": "disabled:",
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
            "PATH": self.bin + os.pathsep + env.get("PATH", "/usr/bin:/bin"),
            "TESSERY_UI_PROBE": self.probe,
        })
        return env

    def opened_paths(self):
        if not os.path.exists(self.opened):
            return []
        with open(self.opened) as lines:
            return [line.strip() for line in lines if line.strip()]


class Application:
    """The real executable, with its output kept in a log beside the screenshots."""

    def __init__(self, executable, home, display, log_path, arguments=(), extra_env=None):
        self.home = home
        socket_path = os.path.join(home.probe, "probe.sock")
        if os.path.exists(socket_path):
            os.unlink(socket_path)
        self.log = open(log_path, "a")
        self.log.write(f"--- starting {executable} {' '.join(arguments)}\n")
        self.log.flush()
        env = dict(home.environment(display), **(extra_env or {}))
        self.process = subprocess.Popen([executable, *arguments], env=env, stdout=self.log,
                                        stderr=subprocess.STDOUT)
        try:
            self.probe = Probe(socket_path, timeout=60, alive=self.running)
        except BaseException:
            self.probe = None
            self.kill()
            raise

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout=timeout)
        finally:
            self.probe.close()

    def kill(self):
        if self.running():
            self.process.send_signal(signal.SIGKILL)
            self.process.wait()
        if self.probe:
            self.probe.close()
        self.log.close()


def scratch_folder(keep):
    root = tempfile.mkdtemp(prefix="tessery-e2e-")
    return root, (lambda: None) if keep else (lambda: shutil.rmtree(root, ignore_errors=True))
