#!/usr/bin/env python3
"""The scale road (`make bench-gui`): the real optimised application under a private Xvfb
on a long shoot (100,000 RAW files with sidecars in 1,000 shots), while a tethered camera
adds RAW files at 20 a second. For each measured phase it streams files into one shot
and reads, through the UI probe, when each file is counted by what the window shows;
all along, a second probe connection pings the main thread every 50 ms, so a ping that
is answered late is a stall the user would feel.

Each phase is a method of ScaleRoad that returns summary rows; add a phase by adding a
method and naming it in PHASES. The rows go, in the columns of `make bench`'s summary
(measure, ours, anchor, ratio, goal, met), to the --summary file."""

import argparse
import contextlib
import os
import re
import statistics
import subprocess
import sys
import threading
import time

from desktop import wait_for
from probe import Probe
from session import Application, Home, XServer, scratch_folder
from user import User

SHOT = "Shot 00000"


def percentile(values, fraction):
    ordered = sorted(values)
    return ordered[min(len(ordered) - 1, int(fraction * (len(ordered) - 1)))]


def count_in(text):
    """The first number in a text such as "1,250 images" or "1250"."""
    found = re.search(r"\d[\d,.\u202f\u00a0 ]*", text or "")
    return int(re.sub(r"\D", "", found.group(0))) if found else None


class Row:
    """One line of the summary."""

    def __init__(self, measure, ours, unit="ms", goal=None, below=True):
        self.measure, self.ours, self.unit, self.goal, self.below = measure, ours, unit, goal, below

    def cells(self):
        ours = "?" if self.ours is None else f"{self.ours:.0f} {self.unit}"
        if self.goal is None:
            goal, met = "-", "-"
        else:
            goal = f"{'<' if self.below else '<='} {self.goal:.0f} {self.unit}"
            met = "?" if self.ours is None else (
                "yes" if (self.ours < self.goal if self.below else self.ours <= self.goal) else "no")
        return [self.measure, ours, "-", "-", goal, met]


class StallSampler:
    """Pings the main thread every `interval` seconds on a connection of its own; the
    longest answer of a phase is its longest stall."""

    def __init__(self, socket_path, interval=0.05):
        self._probe = Probe(socket_path)
        self._interval = interval
        self._lock = threading.Lock()
        self._longest = 0.0
        self._samples = 0
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)
        self._thread.start()

    def _run(self):
        next_tick = time.monotonic()
        while not self._stop.is_set():
            started = time.monotonic()
            self._probe.ask("ping")
            answered = time.monotonic() - started
            with self._lock:
                self._longest = max(self._longest, answered)
                self._samples += 1
            next_tick = max(next_tick + self._interval, time.monotonic())
            self._stop.wait(max(0.0, next_tick - time.monotonic()))

    def take(self):
        """The longest answer (s) and the number of pings since the last take."""
        with self._lock:
            longest, samples = self._longest, self._samples
            self._longest, self._samples = 0.0, 0
        return longest, samples

    def stop(self):
        self._stop.set()
        self._thread.join()
        self._probe.close()


class Stream:
    """Writes RAW files (each after its XMP sidecar, as the capture application does)
    into a shot folder at a steady rate, noting when each was closed."""

    def __init__(self, folder, first_number, rate, seconds):
        self.folder, self.rate, self.seconds = folder, rate, seconds
        self.first_number = first_number
        self.closed = []
        self.done = threading.Event()
        self._thread = threading.Thread(target=self._run, daemon=True)

    def start(self):
        self._thread.start()
        return self

    def _run(self):
        count = int(self.rate * self.seconds)
        started = time.monotonic()
        for index in range(count):
            due = started + index / self.rate
            time.sleep(max(0.0, due - time.monotonic()))
            stem = os.path.join(self.folder, f"{SHOT}_{self.first_number + index:04d}")
            with open(stem + ".xmp", "w") as sidecar:
                sidecar.write('<x:xmpmeta xmlns:x="adobe:ns:meta/"><rdf:RDF '
                              'xmlns:rdf="http://www.w3.org/1999/02/22-rdf-syntax-ns#">'
                              '<rdf:Description xmlns:xmp="http://ns.adobe.com/xap/1.0/" xmp:Rating="3"/>'
                              '</rdf:RDF></x:xmpmeta>')
            with open(stem + ".IIQ", "wb") as raw:
                raw.write(b"r" * 4096)
            self.closed.append(time.monotonic())
        self.done.set()

    def join(self):
        self._thread.join()


class ScaleRoad:
    PHASES = ("overview", "shot_table", "views", "reindex")

    def __init__(self, args):
        self.args = args
        self.root, self.cleanup = scratch_folder(args.keep)
        self.home = Home(self.root)
        self.capture = os.path.join(self.root, "Capture")
        self.document = os.path.join(self.root, "Scale.shotlist")
        self.log_path = os.path.join(self.root, "tessery.log")
        self.next_number = 1001
        self.xserver = None
        self.app = None
        self.sampler = None

    # --- scaffolding --------------------------------------------------------------

    def make_shoot(self):
        started = time.monotonic()
        subprocess.run([self.args.document_maker, self.capture, self.document, str(self.args.files),
                        str(self.args.files // self.args.shots)], check=True)
        print(f"   the shoot made in {time.monotonic() - started:.0f} s", flush=True)

    def launch(self):
        self.xserver = XServer()
        env = self.home.environment(self.xserver.display)
        self.app = Application(self.args.tessery, self.home, self.xserver.display, self.log_path,
                               [self.document])
        self.user = User(self.app, env)
        self.user.wait_table("shotlist_overview", f"the {self.args.shots} shots",
                             lambda rows: len(rows) == self.args.shots, timeout=300)
        self.user.focus("document_window")
        self.sampler = StallSampler(os.path.join(self.home.probe, "probe.sock"))

    def stop(self):
        if self.sampler:
            self.sampler.stop()
        if self.app:
            self.app.kill()
        if self.xserver:
            self.xserver.stop()
        self.cleanup()

    def stream_and_follow(self, what, shown_count):
        """Streams files into SHOT and polls `shown_count()` (what the window counts of
        it) until every file is counted; returns the latency rows and the stall row."""
        base = wait_for(f"{what} before the stream", shown_count, timeout=60)
        self.sampler.take()
        stream = Stream(os.path.join(self.capture, SHOT), self.next_number, self.args.rate,
                        self.args.seconds).start()
        self.next_number += int(self.args.rate * self.args.seconds)
        total = int(self.args.rate * self.args.seconds)
        seen = []
        deadline = None
        while len(seen) < total:
            now = time.monotonic()
            if stream.done.is_set() and deadline is None:
                deadline = now + self.args.grace
            if deadline is not None and now > deadline:
                break
            counted = (shown_count() or base) - base
            now = time.monotonic()
            while len(seen) < min(counted, len(stream.closed)):
                seen.append(now - stream.closed[len(seen)])
            time.sleep(0.02)
        stream.join()
        stall, pings = self.sampler.take()
        missing = total - len(seen)
        print(f"   {what}: {len(seen)} of {total} files counted, {pings} pings, "
              f"longest answer {stall * 1e3:.0f} ms", flush=True)
        ms = [latency * 1e3 for latency in seen]
        # A file never counted has no latency: its phase's figures are not met.
        figure = (lambda fraction: percentile(ms, fraction)) if ms and not missing else (lambda fraction: None)
        return [Row(f"scale road: close to {what}, p50", figure(0.5)),
                Row(f"scale road: close to {what}, p95", figure(0.95), goal=1000, below=False),
                Row(f"scale road: close to {what}, max", figure(1.0)),
                Row(f"scale road: longest main-thread stall, {what}", stall * 1e3, goal=100)]

    # --- phases -------------------------------------------------------------------

    def overview(self):
        """The overview's row of the shot counts the new files."""
        self.user.click_row("sidebar_sections", "1", "Shotlist Overview")
        self.user.widget("shotlist_overview")

        def shown():
            rows = self.app.probe.rows("shotlist_overview", match=SHOT)
            if not rows or not rows["rows"]:
                return None
            cells = dict(zip(rows["columns"], rows["rows"][0]["cells"]))
            return count_in(cells.get("Raw File Count"))
        return self.stream_and_follow("overview", shown)

    def shot_table(self):
        """The shot's file table lists the new files (its footer counts them)."""
        self.user.click_row("sidebarShotTree", "1", SHOT)
        self.user.widget("shot_files")

        def shown():
            # Every view has a footer of that name; the shot's is the one under its table.
            texts = self.app.probe.texts("shot_files") or []
            return count_in(next((text for text in texts if re.search(r"\bimages?$", text)), None))
        return self.stream_and_follow("shot table", shown)

    def views(self):
        """Switching between the views, then opening and closing the session settings, on
        the whole shoot: the longest the main thread stalls in each. The tables are not
        read through the probe here, which would itself hold the main thread."""
        self.sampler.take()
        for section, view in (("All Files", "all_capture_files"), ("Unassigned Files", "unassigned_files"),
                              ("Missing Output", "missing_output_files"),
                              ("Shotlist Overview", "shotlist_overview"), ("All Files", "all_capture_files")):
            self.user.click_row("sidebar_sections", "1", section)
            self.user.widget(view)
        self.user.click_row("sidebarShotTree", "1", SHOT)
        self.user.widget("shot_files")
        # What the switches asked for arrives meanwhile.
        time.sleep(3)
        views_stall, views_pings = self.sampler.take()
        self.user.menu("shotlistMenu", "sessionSettings")
        self.user.widget("document_settings")
        time.sleep(1)
        self.user.click("close_settings_button")
        self.user.gone("settings_sheet")
        # Closing the sheet reassigns every file, in a task of its own.
        time.sleep(5)
        settings_stall, settings_pings = self.sampler.take()
        print(f"   views: {views_pings} pings, longest answer {views_stall * 1e3:.0f} ms; session settings: "
              f"{settings_pings} pings, longest answer {settings_stall * 1e3:.0f} ms", flush=True)
        return [Row("scale road: longest main-thread stall, switching views", views_stall * 1e3, goal=100),
                Row("scale road: longest main-thread stall, session settings", settings_stall * 1e3, goal=100)]

    def reindex(self):
        """Index Capture Folder three times in a row from the Shotlist menu, as a
        photographer does after moving folders on set: each run from the menu until its
        progress sheet goes, and the longest the main thread stalls meanwhile."""
        self.user.click_row("sidebar_sections", "1", "All Files")
        self.user.widget("all_capture_files")
        time.sleep(3)
        self.sampler.take()
        sheet = lambda: self.app.probe.widget("progress_sheet")
        runs = []
        for run in range(3):
            started = time.monotonic()
            self.user.menu("shotlistMenu", "indexCaptureFolder")
            wait_for("the index's progress", sheet, timeout=10.0, interval=0.01)
            wait_for("the index to end", lambda: not sheet(), timeout=600, interval=0.05)
            runs.append(time.monotonic() - started)
            print(f"   run {run + 1}: {runs[-1]:.1f} s", flush=True)
        # What the last commit asked the views for arrives meanwhile.
        time.sleep(3)
        stall, pings = self.sampler.take()
        print(f"   re-index: {pings} pings, longest answer {stall * 1e3:.0f} ms", flush=True)
        return [Row(f"scale road: Index Capture Folder, run {index + 1}", seconds * 1e3)
                for index, seconds in enumerate(runs)] + \
               [Row("scale road: Index Capture Folder, third run within 1.1 x the first", runs[2] * 1e3,
                    goal=runs[0] * 1.1e3, below=False),
                Row("scale road: longest main-thread stall, re-index", stall * 1e3, goal=100)]

    # --- the run ------------------------------------------------------------------

    def run(self):
        rows = []
        try:
            print("== the shoot", flush=True)
            self.make_shoot()
            print("== the window on the shoot", flush=True)
            self.launch()
            for phase in self.args.phases:
                print(f"== {phase}", flush=True)
                rows += getattr(self, phase)()
        finally:
            self.stop()
        return rows


def write_summary(path, rows, load):
    header = ["measure", "ours", "anchor", "ratio", "goal", "met"]
    table = [header] + [row.cells() for row in rows]
    widths = [max(len(line[column]) for line in table) for column in range(len(header))]
    print(f"\n== summary (machine load before the run: {load})")
    for line in table:
        print("  ".join(cell.ljust(width) for cell, width in zip(line, widths)).rstrip())
    if path:
        os.makedirs(os.path.dirname(os.path.abspath(path)), exist_ok=True)
        with open(path, "w") as out:
            for line in table:
                out.write("\t".join(line) + "\n")


def road_parser(description, maker):
    """A road's command line: the executable, the program that makes its document and where
    the summary rows go; the road adds its own."""
    parser = argparse.ArgumentParser(description=description)
    parser.add_argument("--tessery", required=True, help="the optimised executable, built with the probe")
    parser.add_argument("--document-maker", required=True, help=f"the {maker} program")
    parser.add_argument("--summary", help="where the summary rows go (tab-separated)")
    return parser


def machine_load():
    """The load averages before a run, printed with its summary."""
    with open("/proc/loadavg") as loadavg:
        return " ".join(loadavg.read().split()[:3])


def exit_status(rows):
    """0 when every row met its goal or has none."""
    return 0 if all(row.cells()[5] in ("yes", "-") for row in rows) else 1


def main():
    parser = road_parser(__doc__, "scale-road-document")
    parser.add_argument("--files", type=int, default=100_000)
    parser.add_argument("--shots", type=int, default=1000)
    parser.add_argument("--rate", type=float, default=20.0, help="files a second")
    parser.add_argument("--seconds", type=float, default=60.0, help="how long each phase streams")
    parser.add_argument("--grace", type=float, default=30.0, help="how long to wait for the last files")
    parser.add_argument("--phases", nargs="+", default=list(ScaleRoad.PHASES), choices=ScaleRoad.PHASES)
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    load = machine_load()
    rows = ScaleRoad(args).run()
    write_summary(args.summary, rows, load)
    return exit_status(rows)


if __name__ == "__main__":
    sys.exit(main())
