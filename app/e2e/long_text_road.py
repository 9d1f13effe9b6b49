#!/usr/bin/env python3
"""The long-text road (`make bench-gui-long-text`): the real optimised application under a
private Xvfb opens a saved shotlist of 1,000 shots, the first with a nickname of 100 MiB,
and beside it the same shotlist without the long text. For each it reads, through the UI
probe, when the overview first shows every shot (from the start of the process that opens
the file) and the highest resident set of the process until then, against the goals: every
shot shown within 1 s, memory within 1.5 times the file's size. A second probe connection
pings the main thread all along: the longest answer is the longest the window stalled.

The rows go, in the columns of `make bench`'s summary, to the --summary file. Run it where
a core is free (the machine's load is printed with the summary)."""

import os
import subprocess
import sys
import time

from desktop import wait_for
from scale_road import Row, StallSampler, exit_status, machine_load, road_parser, write_summary
from session import Application, Home, XServer, scratch_folder


def highest_resident_bytes(pid):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) * 1024
    return None


def open_and_measure(args, root, name, long_mib):
    """Rows for opening a document of `args.shots` shots with a nickname of `long_mib`."""
    document = os.path.join(root, f"{name}.shotlist")
    subprocess.run([args.document_maker, document, str(args.shots), str(long_mib)], check=True)
    size = os.path.getsize(document)
    home = Home(os.path.join(root, name))
    xserver = XServer()
    app = None
    sampler = None
    try:
        started = time.monotonic()
        app = Application(args.tessery, home, xserver.display, os.path.join(root, f"{name}.log"), [document])
        sampler = StallSampler(os.path.join(home.probe, "probe.sock"))

        def every_shot():
            rows = app.probe.rows("shotlist_overview")
            return rows is not None and len(rows["rows"]) >= args.shots
        wait_for(f"{name}: the overview to show {args.shots} shots", every_shot, timeout=600, interval=0.02)
        shown = time.monotonic() - started
        highest = highest_resident_bytes(app.process.pid)
        stall, pings = sampler.take()
    finally:
        if sampler:
            sampler.stop()
        if app:
            app.kill()
        xserver.stop()
    mib = 1024 * 1024
    print(f"   {name}: {size / mib:.0f} MiB file, every shot shown after {shown:.2f} s, highest resident "
          f"set {highest / mib:.0f} MiB, longest answer {stall * 1e3:.0f} ms of {pings} pings", flush=True)
    label = f"long text: {name}"
    return [Row(f"{label}, every shot shown", shown * 1e3, goal=1000 if long_mib else None, below=False),
            Row(f"{label}, highest resident set", highest / mib, unit="MiB",
                goal=1.5 * size / mib if long_mib else None, below=False),
            Row(f"{label}, longest main-thread stall", stall * 1e3)]


def main():
    parser = road_parser(__doc__, "long-text-document")
    parser.add_argument("--shots", type=int, default=1000)
    parser.add_argument("--long-mib", type=int, default=100)
    parser.add_argument("--keep", action="store_true", help="keep the scratch folder")
    args = parser.parse_args()
    load = machine_load()
    root, cleanup = scratch_folder(args.keep)
    try:
        rows = open_and_measure(args, root, "without", 0) + open_and_measure(args, root, "with", args.long_mib)
    finally:
        cleanup()
    write_summary(args.summary, rows, load)
    return exit_status(rows)


if __name__ == "__main__":
    sys.exit(main())
