#!/usr/bin/env python3
"""Builds the sanitizer build and runs its tests without ever holding every test program at once.

A sanitized test program carries its own copy of the libraries with their sanitizer data, about
230 MB each: the whole set is more disk than a small CI machine has. So this builds everything
except the test programs first (libraries, objects, the programs tests start), then links the
test programs one after another, runs each one's tests while the next is linked, and removes each
program once its tests are done. At most `--test-jobs` programs exist at a time.

    run-low-disk.py BUILD_DIR --jobs N [--test-jobs M] [--phase build|test] [--no-leaks PATTERN]
                    [ctest arguments that choose tests, e.g. -LE e2e]

--jobs is the number of compiles and links at once. --test-jobs (by default --jobs) is the number
of test processes run at once: a sanitized test spends most of its time waiting (for its windows,
the X server, its helper programs) and uses less than half a processor, so more of them than
there are processors keep the processors busy. A program whose tests must run alone (ctest's
RUN_SERIAL: the end-to-end tests, which drive the programs against the wall clock) runs once the
others are done, with nothing beside it.

--phase build only compiles (everything but the links of the test programs and benchmarks);
--phase test then links the benchmarks (removing each at once) and links and runs the test
programs (what is left to build, the same as without --phase). --no-leaks
names test programs (a regular expression matching the whole name) that run with the leak
checker off (tools/sanitizers/asan-pending.txt).

ctest runs with the environment this script is given (the sanitizer options). Exits non-zero
when a build step or any test fails.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import threading
import time
from concurrent.futures import ThreadPoolExecutor


def ninja_targets(build):
    out = subprocess.run(["ninja", "-C", build, "-t", "targets", "all"], check=True,
                         capture_output=True, text=True).stdout
    targets = {}
    for line in out.splitlines():
        path, _, rule = line.rpartition(": ")
        targets[path] = rule
    return targets


def chosen_tests(build, ctest_args):
    """The chosen tests' names, and the names of those that must run alone."""
    out = subprocess.run(["ctest", "--show-only=json-v1", *ctest_args], cwd=build, check=True,
                         capture_output=True, text=True).stdout
    tests = json.loads(out)["tests"]
    serial = {test["name"] for test in tests
              if any(p.get("name") == "RUN_SERIAL" and p.get("value") for p in test.get("properties", []))}
    return [test["name"] for test in tests], serial


def test_commands(build):
    """Each test's command as CMake wrote it; ctest shows none while its program is not built."""
    commands = {}
    add_test = re.compile(r'^add_test\(\[=\[(.+?)\]=\]\s+(.*)\)\s*$')
    for folder, _, files in os.walk(build):
        if "CTestTestfile.cmake" not in files:
            continue
        with open(os.path.join(folder, "CTestTestfile.cmake"), encoding="utf-8") as f:
            for line in f:
                m = add_test.match(line)
                if m:
                    commands[m.group(1)] = re.findall(r'"((?:[^"\\]|\\.)*)"', m.group(2))
    return commands


def program_of(command, build, programs):
    """The test program a test runs: the first argument of its command that the build links."""
    for arg in command:
        if os.path.isabs(arg) and arg.startswith(build + os.sep):
            rel = os.path.relpath(arg, build)
            if rel in programs:
                return rel
    return None


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("build")
    parser.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    parser.add_argument("--test-jobs", type=int, default=0)
    parser.add_argument("--phase", choices=["build", "test"])
    parser.add_argument("--no-leaks", default="")
    args, ctest_args = parser.parse_known_args()
    build = os.path.realpath(args.build)
    jobs = max(1, args.jobs)
    test_jobs = args.test_jobs if args.test_jobs > 0 else jobs

    targets = ninja_targets(build)
    linked = {p for p, rule in targets.items() if rule.startswith("CXX_EXECUTABLE_LINKER")}
    serial = set()  # programs with a test that must run alone

    def grouped(args=ctest_args):
        groups = {}  # program -> names of its tests, in ctest's order
        alone = []  # tests that run no program of the build, or one built with the rest
        commands = test_commands(build)
        names, serial_names = chosen_tests(build, args)
        for name in names:
            program = program_of(commands.get(name, []), build, linked)
            if program is None:
                alone.append(name)
            else:
                groups.setdefault(program, []).append(name)
                if name in serial_names:
                    serial.add(program)
        return groups, alone

    groups, _ = grouped()
    # A test program none of whose tests are chosen is not built at all (the end-to-end test when
    # they are left out). A program whose tests are listed only once it is built stays.
    every, _ = grouped([])
    unchosen = {program for program, names in every.items()
                if program not in groups and not any(n.endswith("_NOT_BUILT") for n in names)}

    # What `all` builds, but the programs under test: the per-folder "all" targets are opened
    # until what is left are the build's own targets.
    def inputs(node):
        out = subprocess.run(["ninja", "-C", build, "-t", "query", node], check=True,
                             capture_output=True, text=True).stdout
        found, reading = [], False
        for line in out.splitlines():
            text = line.strip()
            if text.startswith("input:"):
                reading = True
            elif text.startswith("outputs:"):
                reading = False
            elif reading and text:
                found.append(text.lstrip("|").strip())
        return found

    # The benchmarks are built so that they keep compiling and linking, but nothing here runs
    # them: each is linked later, one at a time, and removed at once (a sanitized benchmark is
    # about 450 MB).
    benchmarks = sorted(p for p in linked if p.startswith("bench" + os.sep))
    later = set(groups) | set(benchmarks)
    first, pending = [], ["all"]
    while pending:
        node = pending.pop()
        for child in inputs(node):
            if child == "all" or child.endswith("/all"):
                pending.append(child)
            elif child not in later and child not in unchosen:
                first.append(child)
    # The test programs' and benchmarks' own objects too, so that only their links are left for later.
    for program in later:
        first.extend(i for i in inputs(program) if i not in later)
    print(f"run-low-disk: building everything but {len(groups)} test programs", flush=True)
    subprocess.run(["ninja", "-C", build, f"-j{jobs}", *first], check=True)
    if args.phase == "build":
        return 0

    # Programs that list their tests once built (one test per process) are built above and
    # keep their programs; their tests are known only now.
    groups, alone = grouped()
    failed = []

    no_leaks = re.compile(f"^({args.no_leaks})$") if args.no_leaks else None

    def ctest(names, *more, program=None):
        pattern = "^(" + "|".join(names) + ")$"
        env = None
        if program and no_leaks and no_leaks.match(os.path.basename(program)):
            env = dict(os.environ)
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        return subprocess.run(["ctest", "--output-on-failure", "--timeout", "300", "-R", pattern,
                               *more], cwd=build, capture_output=True, text=True, env=env)

    # Fixture set-ups are among these, so they run once, before the programs that need them.
    if alone:
        result = ctest(alone, f"-j{test_jobs}")
        print(f"run-low-disk: {len(alone)} test(s) without a program: "
              f"{'passed' if result.returncode == 0 else 'FAILED'}", flush=True)
        if result.returncode != 0:
            print(result.stdout, result.stderr, sep="\n", flush=True)
            failed.append("tests without a program")

    # At most `test_jobs` test processes at once: a program whose tests run in several processes
    # (its shards, or one process per test) takes as many of these places as it runs side by side.
    places = threading.Condition()
    free = [test_jobs]

    def take(count):
        with places:
            places.wait_for(lambda: free[0] >= count)
            free[0] -= count

    def give(count):
        with places:
            free[0] += count
            places.notify_all()

    def run(program, names, count):
        started = time.monotonic()
        try:
            result = ctest(names, "--fixture-exclude-setup", ".*", f"-j{count}", program=program)
        finally:
            give(count)
        os.remove(os.path.join(build, program))
        status = "passed" if result.returncode == 0 else "FAILED"
        print(f"run-low-disk: {program}: {len(names)} test(s) {status} "
              f"({time.monotonic() - started:.1f} s)", flush=True)
        if result.returncode != 0:
            print(result.stdout, result.stderr, sep="\n", flush=True)
            failed.append(program)

    # The programs split into shards are the long ones: they start first, so that the short
    # ones fill the other cores meanwhile rather than leave a long one to end the run alone.
    order = sorted(((p, n) for p, n in groups.items() if p not in serial), key=lambda item: -len(item[1]))
    with ThreadPoolExecutor(max_workers=test_jobs) as pool:
        running = []
        for program, names in order:
            count = min(len(names), test_jobs)
            take(count)
            # Links run one at a time, so the build folder has one writer; tests run beside them.
            subprocess.run(["ninja", "-C", build, f"-j{jobs}", program], check=True)
            running.append(pool.submit(run, program, names, count))
        # The benchmarks' links, beside the last test programs.
        for program in benchmarks:
            subprocess.run(["ninja", "-C", build, f"-j{jobs}", program], check=True)
            os.remove(os.path.join(build, program))
        print(f"run-low-disk: {len(benchmarks)} benchmarks linked (and removed)", flush=True)
        for f in running:
            f.result()
    # Then those that must run alone, one after another.
    for program, names in groups.items():
        if program in serial:
            subprocess.run(["ninja", "-C", build, f"-j{jobs}", program], check=True)
            run(program, names, 1)

    if failed:
        print("run-low-disk: failed: " + ", ".join(failed), flush=True)
        return 1
    print(f"run-low-disk: all {len(alone) + sum(len(n) for n in groups.values())} tests passed",
          flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
