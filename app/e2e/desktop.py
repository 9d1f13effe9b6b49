"""Real X input through xdotool, and waiting for what the user would see."""

import subprocess
import time


class Timeout(AssertionError):
    pass


def wait_for(what, check, timeout=20.0, interval=0.05):
    """Polls `check` until it returns something true; fails naming `what`."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = check()
        if last:
            return last
        time.sleep(interval)
    raise Timeout(f"timed out waiting for {what} (last seen: {last!r})")


def centre(rect):
    x, y, w, h = rect
    return x + w // 2, y + h // 2


class Desktop:
    """Mouse and keyboard on the X display, as a person uses them."""

    def __init__(self, env):
        self._env = env

    def _xdotool(self, *args):
        subprocess.run(["xdotool", *map(str, args)], env=self._env, check=True)

    def focus_window(self, window_id):
        # What a window manager does for a click on a window: bring it to the front and focus it.
        self._xdotool("windowraise", int(window_id))
        self._xdotool("windowfocus", "--sync", int(window_id))

    def pointer(self):
        out = subprocess.run(["xdotool", "getmouselocation", "--shell"], env=self._env, check=True,
                             capture_output=True, text=True).stdout
        fields = dict(line.split("=", 1) for line in out.split())
        return int(fields["X"]), int(fields["Y"])

    def move(self, x, y):
        # --sync waits for a motion event, which never comes when the pointer is there already.
        if self.pointer() != (x, y):
            self._xdotool("mousemove", "--sync", x, y)

    def click_at(self, x, y, button=1, repeat=1):
        self.move(x, y)
        self._xdotool("click", "--repeat", repeat, "--delay", 80, button)

    def click(self, rect, button=1, repeat=1):
        self.click_at(*centre(rect), button=button, repeat=repeat)

    def key(self, *keys):
        self._xdotool("key", "--clearmodifiers", *keys)

    def type(self, text):
        self._xdotool("type", "--delay", 15, text)
