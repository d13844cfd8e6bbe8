#!/usr/bin/env python3
"""What a build spent its time on, from ninja's log: the slowest compiles and links.

    build-report.py BUILD_DIR [--top N] [--targets]

The times are each step's wall time as ninja saw it, so on a busy machine they run long; they
show which files and programs to look at, not a budget. --targets adds the time summed per
target (a compile counts towards the target whose object it makes).
"""
import argparse
import os
import re
import subprocess
from collections import defaultdict


def rules(build):
    out = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], check=True,
                         capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        path, _, rule = line.rpartition(": ")
        found[path] = rule
    return found


def steps(build):
    """The last run of each step: (seconds, output); a step with several outputs counts once."""
    latest = {}
    with open(os.path.join(build, ".ninja_log"), encoding="utf-8") as log:
        for line in log:
            if line.startswith("#"):
                continue
            start, end, _, output, command = line.rstrip("\n").split("\t")
            latest[output] = (int(start), int(end), command)
    seen = {}
    for output, (start, end, command) in latest.items():
        seen.setdefault((start, end, command), output)
    return [((end - start) / 1000.0, output) for (start, end, _), output in seen.items()]


def target_of(output):
    m = re.search(r"CMakeFiles/([^/]+)\.dir/", output)
    return m.group(1) if m else os.path.basename(output)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--top", type=int, default=10)
    parser.add_argument("--targets", action="store_true")
    args = parser.parse_args()
    kinds = rules(args.build)
    compiles, links = [], []
    for seconds, output in steps(args.build):
        rule = kinds.get(output, "")
        if "_COMPILER_" in rule:
            compiles.append((seconds, output))
        elif "_LINKER_" in rule and "STATIC_LIBRARY" not in rule:
            links.append((seconds, output))
    name = os.path.basename(os.path.normpath(args.build))
    for title, items in (("compiles", compiles), ("links", links)):
        total = sum(s for s, _ in items)
        print(f"{name}: {len(items)} {title}, {total:.0f} s together; the slowest:")
        for seconds, output in sorted(items, reverse=True)[:args.top]:
            print(f"  {seconds:7.1f} s  {output}")
    if args.targets:
        per = defaultdict(float)
        for seconds, output in compiles + links:
            per[target_of(output)] += seconds
        print(f"{name}: per target:")
        for target, seconds in sorted(per.items(), key=lambda item: -item[1]):
            print(f"  {seconds:7.1f} s  {target}")


if __name__ == "__main__":
    main()
