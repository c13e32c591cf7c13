#!/usr/bin/env python3
"""No line of the game's log names its module twice.

The log writes each line as "LEVEL MODULE: message", MODULE being the folder
of the source file that logs it; a message that begins with that name again
reads "error resources: resources: ...". Every CCLOG call of the checkout's
sources is looked at (its message's first literal), and a file planted with
such a message is found, so the check itself is known to look.

Usage: log_module_prefix_test.py REPO OUT_DIR
"""
import os
import re
import subprocess
import sys

CALL = re.compile(r'CCLOG(?:ERROR|WARN|INFO|DEBUG)?\s*\(\s*"([^"]*)"')


def fail(message):
    print("FAIL: " + message)
    sys.exit(1)


def module_of(path):
    """The log's module name for a source file: its folder's name."""
    folder = os.path.basename(os.path.dirname(path))
    return folder or "engine"


def doubled(path, text):
    """The lines of `text` (of the file `path`) whose message repeats its module."""
    module = module_of(path)
    found = []
    for call in CALL.finditer(text):
        if call.group(1).startswith(module + ":"):
            line = text.count("\n", 0, call.start()) + 1
            found.append("%s:%d: %s" % (path, line, call.group(1)))
    return found


def main():
    repo, out = sys.argv[1], sys.argv[2]
    listed = subprocess.run(["git", "-C", repo, "ls-files", "*.cpp", "*.h", "*.mm"],
                            capture_output=True, text=True)
    if listed.returncode != 0:
        # Not a git checkout (a source tarball): every source file on disk.
        files = []
        for root, _, names in os.walk(repo):
            if "/build" in root or "/.git" in root:
                continue
            files += [os.path.relpath(os.path.join(root, n), repo) for n in names
                      if n.endswith((".cpp", ".h", ".mm"))]
    else:
        files = listed.stdout.split()
    found = []
    for path in files:
        # Tests log on purpose whatever they check.
        if path.startswith("tests/"):
            continue
        with open(os.path.join(repo, path), encoding="utf-8", errors="replace") as source:
            found += doubled(path, source.read())
    if found:
        fail("log messages that begin with their own module's name:\n  " + "\n  ".join(found))

    planted = os.path.join(out, "log-module-prefix", "resources", "Planted.cpp")
    os.makedirs(os.path.dirname(planted), exist_ok=True)
    with open(planted, "w", encoding="utf-8") as source:
        source.write('void f() {\n    CCLOGERROR(\n        "resources: the index is gone");\n'
                     '    CCLOGWARN("the index is late; resources: none");\n}\n')
    with open(planted, encoding="utf-8") as source:
        caught = doubled("net/resources/Planted.cpp", source.read())
    if caught != ["net/resources/Planted.cpp:2: resources: the index is gone"]:
        fail("a planted doubled module was not found alone: %r" % caught)
    print("log: no message names its module twice (%d files)" % len(files))


if __name__ == "__main__":
    main()
