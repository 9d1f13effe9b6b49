#!/usr/bin/env python3
"""Reads the runs scripts/compare-benchmarks left in a folder (before/<bench>.<round>.json,
after/…) and prints per benchmark case and figure (the real time and each counter) the
median of each side, after/before, and each side's spread (min–max) over the runs.

Usage: scripts/compare-benchmarks.py FOLDER
"""
import json
import statistics
import sys
from collections import defaultdict
from pathlib import Path

# What Google Benchmark writes about a run besides its figures.
NOT_FIGURES = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type", "repetitions",
    "repetition_index", "threads", "iterations", "real_time", "cpu_time", "time_unit", "label",
    "error_occurred", "error_message", "aggregate_name", "aggregate_unit",
}


def figures(folder):
    """{(bench, case, figure): {side: [values]}} in the order first met, and the failed runs."""
    values = defaultdict(lambda: defaultdict(list))
    failed = []
    for side in ("before", "after"):
        for path in sorted((folder / side).glob("*.json")):
            bench = path.name.split(".")[0]
            try:
                runs = json.loads(path.read_text())["benchmarks"]
            except (ValueError, KeyError) as error:
                failed.append(f"{side} {path.name}: {error}")
                continue
            for run in runs:
                if run.get("run_type", "iteration") != "iteration":
                    continue
                if run.get("error_occurred"):
                    failed.append(f"{side} {path.name} {run['name']}: {run.get('error_message', '')}")
                    continue
                values[(bench, run["name"], f"real_time_{run.get('time_unit', 'ns')}")][side].append(
                    run["real_time"])
                for key, value in run.items():
                    if key not in NOT_FIGURES and isinstance(value, (int, float)):
                        values[(bench, run["name"], key)][side].append(value)
    return values, failed


def number(value):
    if value == 0:
        return "0"
    if abs(value) >= 100:
        return f"{value:.0f}"
    if abs(value) >= 1:
        return f"{value:.2f}"
    return f"{value:.3g}"


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__.split("\n\n")[1])
    folder = Path(sys.argv[1])
    values, failed = figures(folder)
    header = ("case", "figure", "before", "after", "after/before", "before min–max", "after min–max", "runs")
    rows = []
    for (bench, case, figure), sides in values.items():
        before, after = sides.get("before", []), sides.get("after", [])
        low = statistics.median(before) if before else None
        high = statistics.median(after) if after else None
        if low is None or high is None:
            ratio = "only one side"
        elif low == 0:
            ratio = "=" if high == 0 else "from 0"
        else:
            ratio = f"{high / low:.3f}"
        rows.append((
            f"{bench} {case}", figure,
            number(low) if before else "-", number(high) if after else "-", ratio,
            f"{number(min(before))}–{number(max(before))}" if before else "-",
            f"{number(min(after))}–{number(max(after))}" if after else "-",
            f"{len(before)}/{len(after)}",
        ))
    widths = [max(len(row[i]) for row in rows + [header]) for i in range(len(header))]
    for row in [header] + rows:
        print("  ".join(cell.ljust(width) for cell, width in zip(row, widths)).rstrip())
    print("after/before above 1: slower for a time, more for a count (items_per_second: the reverse).")
    for line in failed:
        print(f"failed: {line}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
