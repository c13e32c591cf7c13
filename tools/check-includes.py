#!/usr/bin/env python3
"""Fails on a C++ file that compiles only beside the other files of its batch.

A target's files are compiled in batches (QM_UNITY in
cmake/ProjectOptions.cmake), so a file that forgot `#include <vector>` still
builds when a file before it in its batch includes it. This compiles files
alone (syntax only), each with its target's flags from the build's
compile_commands.json: a source file as itself, a header alone as a file of
its own, with the flags of a source file beside it.

Usage: check-includes.py BUILD_DIR [-jN] [--all | --base REF | FILE ...]
  FILE: paths from the top of the checkout.
  Without any: the C++ files that differ from the merge base of HEAD with
  main (origin/main when there is no local main; the working tree's files, so
  changes not yet committed count too), and every file that includes a
  changed header, as a header that drops an include breaks the files that
  leaned on it. When HEAD is main's commit itself, the files changed since
  main's last merge, that merge included (against its first parent): every
  commit that landed since, so that a change landed as several commits
  without a merge is checked whole, and the whole change merged, so that a
  header changed on one branch is checked with the users another branch
  added. Every file when there is no such base (no main in the clone, a
  shallow clone).
  --base REF: the merge base with REF instead of main's.
  --all: every file the build compiles, and every header (but a tool's
  fixtures).
  -jN: N compilers at once (default: the cores this process may run on).

A source file to check that the build compiles nowhere has no flags to be
compiled with: it is named and the check fails (a file no target lists),
unless the build's configuration leaves its whole folder out (fuzz/ without
QM_FUZZ, as in every preset but fuzz; bench/ without QM_BUILD_BENCH; tests/
without QM_BUILD_TESTS): then it is named as not built there, for a build
that builds it to check, and passes. A header with no source file beside or
above it in the build is named as not checked. A FILE given that does not
exist fails.
"""
import json
import os
import re
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
CPP = (".cpp", ".h")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


# Folders the build compiles only when an option of its configuration says
# so (CMakeLists.txt).
OPTIONAL_FOLDERS = {"fuzz/": "QM_FUZZ", "bench/": "QM_BUILD_BENCH", "tests/": "QM_BUILD_TESTS"}
CMAKE_FALSE = {"", "0", "OFF", "NO", "FALSE", "N", "IGNORE", "NOTFOUND"}


def is_code(path):
    """A C++ file of the project's: not a tool's fixture (test data read as text)."""
    return path.endswith(CPP) and "/fixture/" not in path


def git(*args):
    return subprocess.run(["git", "-C", ROOT, *args], capture_output=True, text=True)


def project_files():
    """Every C++ file of the checkout, tracked or new, from its top."""
    out = git("ls-files", "--cached", "--others", "--exclude-standard", "--", "*.cpp", "*.h").stdout
    return sorted({f for f in out.split() if is_code(f) and os.path.exists(os.path.join(ROOT, f))})


def merge_base(ref):
    """The commit HEAD shares with REF (main by default), or None when there is none to compare with."""
    refs = [ref] if ref else ["main", "origin/main"]
    for candidate in refs:
        if git("rev-parse", "--verify", "--quiet", f"{candidate}^{{commit}}").returncode == 0:
            base = git("merge-base", "HEAD", candidate)
            if base.returncode == 0:
                return candidate, base.stdout.strip()
            print(f"includes: HEAD and {candidate} share no commit in this clone (a shallow one?)")
            return candidate, None
    print(f"includes: no {' or '.join(refs)} in this clone")
    return None, None


def changed_files(ref):
    """The files to check, or None for every file."""
    name, base = merge_base(ref)
    if base is None:
        return None
    head = git("rev-parse", "HEAD").stdout.strip()
    if base == head:
        # On main itself: what landed since main before its last merge (that
        # merge's whole change and every commit after it, however many), as
        # every file alone takes an hour of CPU.
        merge = git("rev-list", "--first-parent", "--merges", "-n", "1", "HEAD").stdout.strip()
        parent = git("rev-parse", "--verify", "--quiet", f"{merge}^1^{{commit}}") if merge else None
        if parent is None or parent.returncode != 0:
            print(f"includes: HEAD is {name}'s commit and its last merge's parent is not in this clone; every file")
            return None
        name, base = f"{name} before its last merge ({merge[:12]})", parent.stdout.strip()
    # Against the working tree, so a file changed and not yet committed counts.
    out = git("diff", "--name-only", "--diff-filter=AMR", base).stdout.split()
    out += git("ls-files", "--others", "--exclude-standard", "--", "*.cpp", "*.h").stdout.split()
    changed = sorted({f for f in out if is_code(f) and os.path.exists(os.path.join(ROOT, f))})
    print(f"includes: {len(changed)} C++ files differ from the merge base with {name} ({base[:12]})")
    return changed


def includers(files, changed):
    """Every file of FILES that includes a header of CHANGED itself. Its users
    further off (through other headers) are left out: for the most included
    headers they are most of the project, an hour of CPU alone."""
    headers = {f for f in changed if f.endswith(".h")}
    users = set()
    for path in files:
        with open(os.path.join(ROOT, path), errors="replace") as f:
            text = f.read()
        for name in INCLUDE.findall(text):
            beside = os.path.normpath(os.path.join(os.path.dirname(path), name))
            target = beside if os.path.exists(os.path.join(ROOT, beside)) else os.path.normpath(name)
            if target in headers:
                users.add(path)
    return users


def batched_files(entry):
    """The files an entry compiles: those its batch includes, or its own file."""
    path = os.path.join(entry["directory"], entry["file"])
    if "/Unity/unity_" not in path:
        return [path]
    with open(path) as f:
        return [line.split('"')[1] for line in f if line.startswith("#include \"")]


def alone(entry, source):
    """The entry's command, checking only SOURCE."""
    args = shlex.split(entry["command"])
    kept, skip = [], 0
    for arg in args:
        if skip:
            skip -= 1
        elif arg in ("-o", "-c"):
            skip = 1
        else:
            kept.append(arg)
    if source.endswith(".h"):
        return kept + ["-fsyntax-only", "-x", "c++", "-include", source, "/dev/null"]
    return kept + ["-fsyntax-only", source]


def left_out_by(build, path):
    """The option of BUILD's configuration that leaves PATH's folder out of it, or None."""
    try:
        with open(os.path.join(build, "CMakeCache.txt")) as f:
            cache = dict(re.findall(r"^(\w+):\w+=(.*)$", f.read(), re.MULTILINE))
    except OSError:
        return None
    for folder, option in OPTIONAL_FOLDERS.items():
        value = cache.get(option)
        if path.startswith(folder) and value is not None:
            if value.strip().upper() in CMAKE_FALSE or value.strip().upper().endswith("-NOTFOUND"):
                return option
    return None


def parse_args(argv):
    if not argv or argv[0].startswith("-"):
        sys.exit(__doc__)
    build, files, base, every, jobs = argv[0], [], None, False, len(os.sched_getaffinity(0))
    rest = iter(argv[1:])
    for arg in rest:
        if arg == "--all":
            every = True
        elif arg == "--base":
            base = next(rest, None) or sys.exit("--base needs a ref")
        elif re.fullmatch(r"-j[0-9]+", arg):
            jobs = max(1, int(arg[2:]))
        elif arg.startswith("-"):
            sys.exit(f"unknown option {arg}\n{__doc__}")
        else:
            files.append(arg)
    return build, files, base, every, jobs


def main():
    build, files, base, every, workers = parse_args(sys.argv[1:])
    entries = {}
    with open(os.path.join(build, "compile_commands.json")) as f:
        for entry in json.load(f):
            for source in batched_files(entry):
                entries[os.path.relpath(source, ROOT)] = entry
    sources = {f for f in entries if not f.startswith(("..", "/"))}
    if not every and not files:
        changed = changed_files(base)
        if changed is None:
            every = True
        else:
            users = includers(project_files(), changed)
            print(f"includes: {len(users - set(changed))} more files include a changed header")
            files = sorted(set(changed) | users)
    if every:
        headers = [f for f in project_files() if f.endswith(".h")]
        files = sorted(sources) + headers

    def flags_for(path):
        if path in entries:
            return entries[path]
        # A header: the flags of a source file in its folder, or the nearest above.
        folder = os.path.dirname(path)
        while True:
            beside = sorted(f for f in sources if os.path.dirname(f) == folder)
            if beside:
                return entries[beside[0]]
            if not folder:
                return None
            folder = os.path.dirname(folder)

    jobs, unbuilt = [], []
    for path in files:
        if not os.path.exists(os.path.join(ROOT, path)):
            print(f"includes: no such file: {path}")
            unbuilt.append(path)
            continue
        entry = flags_for(path)
        if path.endswith(".h"):
            if entry is None:
                print(f"includes: {path} is not checked: no source file beside or above it is built in {build}")
                continue
        elif path not in entries:
            option = left_out_by(build, path)
            if option:
                print(f"includes: {path} is not built in {build} ({option} is off there); a build with it checks it")
            else:
                print(f"includes: {path} is compiled by no target of {build}, so it cannot be checked")
                unbuilt.append(path)
            continue
        jobs.append((path, alone(entry, os.path.join(ROOT, path)), entry["directory"]))

    def check(job):
        path, command, directory = job
        run = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        return path, run.returncode, run.stderr

    failed = []
    with ThreadPoolExecutor(max_workers=workers) as pool:
        for path, code, errors in pool.map(check, jobs):
            if code != 0:
                failed.append(path)
                sys.stderr.write(errors)
    for path in failed:
        print(f"does not compile alone: {path}")
    for path in unbuilt:
        print(f"not checked: {path}")
    print(f"includes: {len(jobs) - len(failed)} of {len(jobs)} files compile alone")
    sys.exit(1 if failed or unbuilt else 0)


if __name__ == "__main__":
    main()
