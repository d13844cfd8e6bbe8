#!/usr/bin/env python3
"""Builds the sanitizer build and runs its tests without ever holding every test program at once.

A sanitized test program of the interface carries its own copy of the QML modules and the
application's library with their sanitizer data, about 250 MB (the other libraries are shared
ones in this build): the whole set, about 4 GB, is more disk than a small CI machine may spare. So this builds everything
except the test programs first (libraries, objects, the programs tests start), then links the
test programs one after another, runs each one's tests while the next is linked, and removes each
program once its tests are done. At most `--test-jobs` programs exist at a time. The benchmarks'
objects are compiled with the rest; nothing here runs a benchmark, and a developer's build links
them all, so they are not linked here.

    run-low-disk.py BUILD_DIR --jobs N [--test-jobs M] [--phase build|test] [--no-leaks PATTERN]
                    [ctest arguments that choose tests, e.g. -LE e2e]

--jobs is the number of compiles and links at once. --test-jobs (by default --jobs) is the number
of test processes run at once: a sanitized test spends most of its time waiting (for its windows,
the X server, its helper programs) and uses less than half a processor, so more of them than
there are processors keep the processors busy. A program whose tests must run alone (ctest's
RUN_SERIAL: the end-to-end tests, which drive the programs against the wall clock) runs once the
others are done, with nothing beside it.

--phase build only compiles (everything but the links of the test programs and benchmarks);
--phase test then links and runs the test programs (what is left to build, the same as without
--phase). --no-leaks
names test programs (a regular expression matching the whole name) that run with the leak
checker off (tools/sanitizers/asan-pending.txt).

ctest runs with the environment this script is given (the sanitizer options). Exits non-zero
when a build step or any test fails.
"""
import argparse
import collections
import json
import os
import re
import subprocess
import sys
import threading
import time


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


def fixture_setups(build, ctest_args):
    """The names of the chosen tests that set up a fixture for others."""
    out = subprocess.run(["ctest", "--show-only=json-v1", *ctest_args], cwd=build, check=True,
                         capture_output=True, text=True).stdout
    return {test["name"] for test in json.loads(out)["tests"]
            if any(p.get("name") == "FIXTURES_SETUP" for p in test.get("properties", []))}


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

    # The benchmarks are compiled so that they keep compiling, but nothing here runs them, and
    # linking each (about 250 MB) only to remove it would cost time for nothing.
    benchmarks = {p for p in linked if p.startswith("bench" + os.sep)}
    later = set(groups) | benchmarks
    first, pending = [], ["all"]
    while pending:
        node = pending.pop()
        for child in inputs(node):
            if child == "all" or child.endswith("/all"):
                pending.append(child)
            elif child not in later and child not in unchosen:
                first.append(child)
    # The test programs' and benchmarks' own objects too, so that only their links are left.
    for program in later:
        first.extend(i for i in inputs(program) if i not in later)
    print(f"run-low-disk: building everything but {len(groups)} test programs", flush=True)
    subprocess.run(["ninja", "-C", build, f"-j{jobs}", *first], check=True)
    if args.phase == "build":
        return 0

    # Programs that list their tests once built (one test per process) are built above and
    # keep their programs; their tests are known only now.
    groups, alone = grouped()
    setups = fixture_setups(build, ctest_args)
    failed = []
    began = time.monotonic()

    def report(text):
        print(f"run-low-disk: [{time.monotonic() - began:5.0f} s] {text}", flush=True)

    no_leaks = re.compile(f"^({args.no_leaks})$") if args.no_leaks else None

    def ctest(names, *more, program=None):
        pattern = "^(" + "|".join(names) + ")$"
        env = None
        if program and no_leaks and no_leaks.match(os.path.basename(program)):
            env = dict(os.environ)
            env["ASAN_OPTIONS"] = env.get("ASAN_OPTIONS", "") + ":detect_leaks=0"
        return subprocess.run(["ctest", "--output-on-failure", "--timeout", "300", "-R", pattern,
                               *more], cwd=build, capture_output=True, text=True, env=env)

    def check(result, what):
        if result.returncode != 0:
            print(result.stdout, result.stderr, sep="\n", flush=True)
            failed.append(what)
        return "passed" if result.returncode == 0 else "FAILED"

    # Fixture set-ups run first, once, before the tests that need them.
    first_alone = [n for n in alone if n in setups]
    if first_alone:
        started = time.monotonic()
        status = check(ctest(first_alone, f"-j{test_jobs}"), "fixture set-ups")
        report(f"{len(first_alone)} fixture set-up(s) {status} ({time.monotonic() - started:.1f} s)")
    alone = [n for n in alone if n not in setups]

    # Every test is one ctest process in one of `test_jobs` places. The test programs are linked
    # one after another (one writer in the build folder), at most `test_jobs` of them on disk at a
    # time, and each is removed once its tests are done; a program's tests (its shards) start as
    # soon as it is linked, before any test waiting without a program. Those (the desktop tests'
    # processes, the scripts) fill the places the programs leave, at most `test_jobs - jobs` of
    # them at once so that linked programs find a place soon, and so run beside the links rather
    # than before them.
    lock = threading.Condition()
    program_tests = collections.deque()  # (name, program) of linked programs
    alone_tests = collections.deque(alone)
    state = {"running_alone": 0, "on_disk": 0, "linking_done": False}
    left = {}  # program -> its tests not yet done
    program_failed = set()
    linked_at = {}
    alone_limit = max(1, test_jobs - jobs)

    def next_task():
        with lock:
            while True:
                if program_tests:
                    return program_tests.popleft()
                if alone_tests and state["running_alone"] < alone_limit:
                    state["running_alone"] += 1
                    return alone_tests.popleft(), None
                if not alone_tests and state["linking_done"]:
                    return None
                lock.wait()

    def worker():
        while (task := next_task()) is not None:
            name, program = task
            started = time.monotonic()
            result = ctest([name], "--fixture-exclude-setup", ".*", program=program)
            with lock:
                status = check(result, name)
                if program is None:
                    state["running_alone"] -= 1
                    report(f"{name}: {status} ({time.monotonic() - started:.1f} s)")
                else:
                    if status != "passed":
                        program_failed.add(program)
                    left[program] -= 1
                    if left[program] == 0:
                        os.remove(os.path.join(build, program))
                        state["on_disk"] -= 1
                        status = "FAILED" if program in program_failed else "passed"
                        report(f"{program}: {len(groups[program])} test(s) {status} "
                               f"({time.monotonic() - linked_at[program]:.1f} s)")
                lock.notify_all()

    # The programs split into shards are the long ones: they start first, so that the short
    # ones fill the other places meanwhile rather than leave a long one to end the run alone.
    order = sorted(((p, n) for p, n in groups.items() if p not in serial), key=lambda item: -len(item[1]))
    workers = [threading.Thread(target=worker) for _ in range(test_jobs)]
    for thread in workers:
        thread.start()
    try:
        for program, names in order:
            with lock:
                lock.wait_for(lambda: state["on_disk"] < test_jobs)
            subprocess.run(["ninja", "-C", build, f"-j{jobs}", program], check=True)
            with lock:
                state["on_disk"] += 1
                left[program] = len(names)
                linked_at[program] = time.monotonic()
                program_tests.extend((name, program) for name in names)
                lock.notify_all()
    except BaseException:
        with lock:  # a link failed: what is running ends, nothing more starts
            alone_tests.clear()
        raise
    finally:
        with lock:
            state["linking_done"] = True
            lock.notify_all()
        for thread in workers:
            thread.join()
    # Then those that must run alone, one after another.
    for program, names in groups.items():
        if program in serial:
            subprocess.run(["ninja", "-C", build, f"-j{jobs}", program], check=True)
            started = time.monotonic()
            status = check(ctest(names, "--fixture-exclude-setup", ".*", "-j1", program=program), program)
            os.remove(os.path.join(build, program))
            report(f"{program}: {len(names)} test(s) {status} ({time.monotonic() - started:.1f} s)")

    if failed:
        print("run-low-disk: failed: " + ", ".join(failed), flush=True)
        return 1
    print(f"run-low-disk: all {len(first_alone) + len(alone) + sum(len(n) for n in groups.values())} "
          f"tests passed", flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
