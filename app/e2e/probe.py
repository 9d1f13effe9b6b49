"""A client of the application's UI probe: reads what the running windows show."""

import json
import socket
import time


class ProbeError(RuntimeError):
    pass


class Probe:
    def __init__(self, path, timeout=30.0, alive=lambda: True):
        deadline = time.monotonic() + timeout
        while True:
            try:
                self._sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
                self._sock.connect(path)
                break
            except OSError:
                self._sock.close()
                if not alive():
                    raise ProbeError("the application ended before its probe listened")
                if time.monotonic() > deadline:
                    raise ProbeError(f"the application's probe never listened at {path}")
                time.sleep(0.1)
        self._sock.settimeout(timeout)
        self._buffer = b""

    def close(self):
        self._sock.close()

    def ask(self, cmd, **fields):
        request = dict(fields, cmd=cmd)
        self._sock.sendall(json.dumps(request).encode() + b"\n")
        while b"\n" not in self._buffer:
            chunk = self._sock.recv(1 << 16)
            if not chunk:
                raise ProbeError("the application went away")
            self._buffer += chunk
        line, self._buffer = self._buffer.split(b"\n", 1)
        return json.loads(line)

    # The shown widgets of that object name.
    def widgets(self, name):
        return [w for w in self.ask("widgets", name=name)["widgets"] if w["visible"]]

    def widget(self, name):
        shown = self.widgets(name)
        return shown[0] if shown else None

    def windows(self):
        return self.ask("windows")["windows"]

    def state(self):
        return self.ask("state")

    def action(self, name):
        reply = self.ask("action", name=name)
        return None if "error" in reply else reply

    def rows(self, name=None, match=None):
        fields = {"name": name} if name else {}
        if match:
            fields["match"] = match
        reply = self.ask("rows", **fields)
        return None if "error" in reply else reply

    def buttons(self, name=None):
        reply = self.ask("buttons", name=name) if name else self.ask("buttons")
        return [] if "error" in reply else reply["buttons"]

    def texts(self, name):
        reply = self.ask("texts", name=name)
        return None if "error" in reply else reply["texts"]

    def grab(self, file, name=None, window=False, screen=False):
        reply = self.ask("grab", file=file, name=name or "", window=window, screen=screen)
        if "error" in reply:
            raise ProbeError(f"grab {file}: {reply['error']}")
        return reply["path"]
