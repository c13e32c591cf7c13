#!/usr/bin/env bash
# The test sources compile with GoogleTest and the standard headers
# precompiled (tests/CMakeLists.txt), which would hide a file's missing
# include. This compiles the given sources (default: the test sources the
# latest commit changed or added) with their build's own command, less the
# precompiled header, to syntax only.
# Usage: tools/check-compiles-alone.sh BUILD_DIR [FILE...]
set -euo pipefail
cd "$(dirname "$0")/.."
build="$1"
shift
if [ $# -eq 0 ]; then
  if ! git rev-parse -q --verify HEAD~1 > /dev/null; then
    echo "check-compiles-alone: no earlier commit to compare with; nothing to check"
    exit 0
  fi
  mapfile -t files < <(git diff --name-only --diff-filter=AM HEAD~1 HEAD -- 'tests/*.cpp')
else
  files=("$@")
fi
if [ ${#files[@]} -eq 0 ]; then
  echo "check-compiles-alone: no test source changed in the latest commit"
  exit 0
fi
python3 - "$build/compile_commands.json" "$PWD" "${files[@]}" << 'EOF'
import json, os, shlex, subprocess, sys
from concurrent.futures import ThreadPoolExecutor

commands, root, files = sys.argv[1], sys.argv[2], sys.argv[3:]
by_file = {}
for entry in json.load(open(commands)):
    by_file.setdefault(os.path.realpath(os.path.join(entry["directory"], entry["file"])), entry)

def alone(entry):
    args = shlex.split(entry["command"]) if "command" in entry else list(entry["arguments"])
    kept, skip = [], False
    for a in args:
        if skip:
            skip = False
        elif a == "-include":  # the precompiled header: the next word
            skip = True
        elif a in ("-Winvalid-pch", "-c") or a.startswith("-include"):
            pass
        elif a == "-o":
            skip = True
        elif a.startswith(("-MD", "-MT", "-MF")):
            skip = a in ("-MT", "-MF")
        else:
            kept.append(a)
    # The compiler cache's launcher goes: the compiler is the first word that names one.
    while kept and not os.path.basename(kept[0]).rstrip("0123456789.-").endswith(("c++", "g++", "clang++", "gcc", "cc")):
        kept.pop(0)
    return kept + ["-fsyntax-only"]

def check(path):
    entry = by_file.get(os.path.realpath(os.path.join(root, path)))
    if entry is None:
        return path, None, "not in the build (no compile command)"
    run = subprocess.run(alone(entry), cwd=entry["directory"], capture_output=True, text=True)
    return path, run.returncode, run.stderr

failed = 0
with ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as pool:
    for path, rc, err in pool.map(check, files):
        if rc is None:
            print(f"check-compiles-alone: {path}: {err}")
        elif rc != 0:
            failed += 1
            print(f"check-compiles-alone: {path} does not compile alone:\n{err}")
if failed:
    print(f"check-compiles-alone: {failed} of {len(files)} sources need the includes they use")
    sys.exit(1)
print(f"check-compiles-alone: {len(files)} test sources compile alone")
EOF
