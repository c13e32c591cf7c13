#!/usr/bin/env bash
# Reads a build's output (ninja's, through cmake --build) on standard input
# and says how far it is in a few lines: "build: N of M" every 5 percent or
# 10 s, "art: ..." when the art generator starts (minutes on a first build;
# ninja names that step when it starts, as it runs in the console pool), and
# "build: up to date" for a build with nothing to do. Every other line
# (warnings, errors, the generator's own lines) passes through unchanged.
set -uo pipefail

last=-100
shown=$SECONDS
while IFS= read -r line; do
  if [[ $line =~ ^\[([0-9]+)/([0-9]+)\]\  ]]; then
    n=${BASH_REMATCH[1]}
    m=${BASH_REMATCH[2]}
    if [[ $line == *"Generating the game's art"* ]]; then
      echo "art: generating the pictures, card pictures and sounds (a few minutes the first time)"
    fi
    percent=$((m > 0 ? 100 * n / m : 100))
    # Step 0 is ninja's look at the build files before it starts over.
    if ((n > 0 && (n == m || percent >= last + 5 || SECONDS - shown >= 10))); then
      echo "build: $n of $m"
      last=$percent
      shown=$SECONDS
    fi
  elif [[ $line == "ninja: no work to do." ]]; then
    echo "build: up to date"
  else
    printf '%s\n' "$line"
  fi
done
