#!/bin/sh
# The include check on main, in a small repository of its own: a file that no
# longer compiles alone is found when it lands as several commits without a
# merge (an include taken out in one, something else touched after it), and
# when it comes with a merge; a main whose files all compile alone passes. A
# file without compile flags fails, named, unless the build's configuration
# leaves its folder out.
#   $1: the repository   $2: a folder for the small one
set -u
repo="$1"
work="$2/check-includes"
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work"
mkdir -p "$work/tools" "$work/build"
cp "$repo/tools/check-includes.py" "$work/tools/" || fail "the check could not be copied"
cd "$work" || fail "no folder"
git init -q -b main . || fail "no repository"
git config user.name check
git config user.email check@example.invalid
commit() { git add -A && git commit -q -m "$1" || fail "commit: $1"; }
check() { python3 tools/check-includes.py build -j2 > out.txt 2>&1; }

cat > build/compile_commands.json <<EOF
[{"directory": "$work", "file": "a.cpp", "command": "c++ -std=c++17 -c $work/a.cpp -o a.o"},
 {"directory": "$work", "file": "b.cpp", "command": "c++ -std=c++17 -c $work/b.cpp -o b.o"}]
EOF
printf 'build/\nout.txt\n' > .gitignore
printf '#include <string>\nstd::string a() { return "a"; }\n' > a.cpp
printf '#include <vector>\nstd::vector<int> b() { return {}; }\n' > b.cpp
echo "notes" > README
commit "the first files"

# A branch merged into main.
git checkout -q -b side
printf '#include <vector>\nstd::vector<int> b() { return {1}; }\n' > b.cpp
commit "b changed on a branch"
git checkout -q main
git merge -q --no-ff -m "merge side" side || fail "merge"
check || { cat out.txt; fail "main after a sound merge does not pass"; }

# Two commits without a merge: the include goes in the first, the README is
# touched in the second, which is main's newest commit.
printf 'std::string a() { return "a"; }\n' > a.cpp
commit "a without its include"
echo "more notes" >> README
commit "the notes"
if check; then cat out.txt; fail "a file broken two commits before main's newest passed"; fi
grep -q "does not compile alone: a.cpp" out.txt || { cat out.txt; fail "the broken file is not named"; }

# Mended, then broken on a branch and merged: the merge is main's newest commit.
printf '#include <string>\nstd::string a() { return "a"; }\n' > a.cpp
commit "a with its include again"
check || { cat out.txt; fail "the mended main does not pass"; }
git checkout -q -b other
printf 'std::vector<int> b() { return {2}; }\n' > b.cpp
commit "b without its include"
echo "other notes" >> README
commit "other notes"
git checkout -q main
git merge -q --no-ff -m "merge other" other || fail "merge"
if check; then cat out.txt; fail "a file broken in a merged branch passed"; fi
grep -q "does not compile alone: b.cpp" out.txt || { cat out.txt; fail "the broken file is not named"; }

# A source file no target compiles has no flags: named, and the check fails.
printf '#include <vector>\nstd::vector<int> b() { return {2}; }\n' > b.cpp
commit "b with its include again"
check || { cat out.txt; fail "the mended main does not pass"; }
printf 'int c() { return 3; }\n' > c.cpp
commit "c, in no target"
if check; then cat out.txt; fail "a file no target compiles passed"; fi
grep -q "c.cpp is compiled by no target of build" out.txt || { cat out.txt; fail "the file without flags is not named"; }
git rm -q c.cpp && commit "c gone"

# One of a folder the build's configuration leaves out (fuzz/ without
# QM_FUZZ) is named as not built there, and passes; built, it is checked.
mkdir -p fuzz
printf 'std::string f() { return "f"; }\n' > fuzz/f.cpp
commit "a fuzz target without its include"
printf 'QM_FUZZ:BOOL=OFF\n' > build/CMakeCache.txt
check || { cat out.txt; fail "a file of a folder the build leaves out failed"; }
grep -q "fuzz/f.cpp is not built in build (QM_FUZZ is off there)" out.txt ||
  { cat out.txt; fail "the file left out is not named"; }
printf 'QM_FUZZ:BOOL=ON\n' > build/CMakeCache.txt
if check; then cat out.txt; fail "a file of a folder the build builds but compiles nowhere passed"; fi
echo "check-includes: every commit since main's last merge is checked, and no file is dropped unsaid"
