#!/usr/bin/env python3
"""Fails on a C++ file that compiles only beside the other files of its batch.

A target's files are compiled in batches (QM_UNITY in
cmake/ProjectOptions.cmake), so a file that forgot `#include <vector>` still
builds when a file before it in its batch includes it. This compiles files
alone (syntax only), each with its target's flags from the build's
compile_commands.json: a source file as itself, a header alone as a file of
its own, with the flags of a source file beside it.

Usage: check-includes.py BUILD_DIR [FILE ...]
  FILE: paths from the top of the checkout. Without any, the C++ files the
  newest commit changed (against its first parent, when the clone has it);
  --all takes every file the build compiles, and every header (but a tool's
  fixtures).
"""
import json
import os
import shlex
import subprocess
import sys
from concurrent.futures import ThreadPoolExecutor

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), ".."))
CPP = (".cpp", ".h")


def is_code(path):
    """A C++ file of the project's: not a tool's fixture (test data read as text)."""
    return path.endswith(CPP) and "/fixture/" not in path


def changed_files():
    def git(*args):
        return subprocess.run(["git", "-C", ROOT, *args], capture_output=True, text=True)

    if git("rev-parse", "--verify", "--quiet", "HEAD^1^{tree}").returncode != 0:
        print("includes: the newest commit's parent is not in this clone (a shallow one); nothing to compare")
        return []
    out = git("diff", "--name-only", "--diff-filter=AMR", "HEAD^1", "HEAD").stdout
    return [f for f in out.split() if is_code(f)]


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


def main():
    argv = sys.argv[1:]
    if not argv:
        sys.exit(__doc__)
    build, files = argv[0], argv[1:]
    entries = {}
    with open(os.path.join(build, "compile_commands.json")) as f:
        for entry in json.load(f):
            for source in batched_files(entry):
                entries[os.path.relpath(source, ROOT)] = entry
    sources = {f for f in entries if not f.startswith(("..", "/"))}
    if files == ["--all"]:
        headers = subprocess.run(["git", "-C", ROOT, "ls-files", "*.h"], capture_output=True, text=True)
        files = sorted(sources) + sorted(f for f in headers.stdout.split() if is_code(f))
    elif not files:
        files = changed_files()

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

    jobs = []
    for path in files:
        entry = flags_for(path) if os.path.exists(os.path.join(ROOT, path)) else None
        if entry is not None and (path.endswith(".h") or path in entries):
            jobs.append((path, alone(entry, os.path.join(ROOT, path)), entry["directory"]))

    def check(job):
        path, command, directory = job
        run = subprocess.run(command, cwd=directory, capture_output=True, text=True)
        return path, run.returncode, run.stderr

    failed = []
    with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
        for path, code, errors in pool.map(check, jobs):
            if code != 0:
                failed.append(path)
                sys.stderr.write(errors)
    for path in failed:
        print(f"does not compile alone: {path}")
    print(f"includes: {len(jobs) - len(failed)} of {len(jobs)} files compile alone")
    sys.exit(1 if failed else 0)


if __name__ == "__main__":
    main()
