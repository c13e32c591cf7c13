#!/bin/sh
# The run command (tools/run.sh) on a build made already, without a display:
# headless whatever its options, a window asked for refused as the game
# refuses it, and the local game server's world kept in the game's documents
# folder, moved with it by the variable or the option, found again by the
# next run, and never made in the caches' download folders; what the server
# refuses is told in its own line with its status 2.
#   $1: the checkout   $2: the build folder   $3: a folder for its output
set -u
src="$1"
build="$2"
out="$3/run-command"
rm -rf "$out"
mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }

# The run command as a player starts it, its own folders in the output.
unset QM_DOCUMENTS_DIR QM_GAME_SERVER_ARGS
run() {
  env -u DISPLAY -u WAYLAND_DISPLAY XDG_DATA_HOME="$out/data" XDG_CACHE_HOME="$out/cache" \
    QM_RUN_BUILD_DIR="$build" bash "$src/tools/run.sh" "$@"
}

# Options and no display: headless all the same, three seconds unless the
# options say how long.
run --seed 7 >"$out/seed.txt" 2>&1 || { cat "$out/seed.txt"; fail "run.sh --seed 7 failed without a display"; }
# (Three seconds on the wall clock: the quit comes with the first frame after
# them, which a busy machine may give a few seconds late.)
grep -q "script: quit at [3-9]\." "$out/seed.txt" || { cat "$out/seed.txt"; fail "run.sh --seed 7 did not run three seconds"; }
run --seed 7 --seconds 0.5 --fast >"$out/seconds.txt" 2>&1 ||
  { cat "$out/seconds.txt"; fail "run.sh --seconds 0.5 --fast failed without a display"; }
grep -q "script: quit at 0.5" "$out/seconds.txt" || { cat "$out/seconds.txt"; fail "--seconds was not kept"; }

# A window asked for without a display: the game's own message, a failing status.
if run --window >"$out/window.txt" 2>&1; then
  fail "run.sh --window without a display exited 0"
fi
grep -q "no display" "$out/window.txt" || { cat "$out/window.txt"; fail "no message about the display"; }
grep -q -- "--headless" "$out/window.txt" || { cat "$out/window.txt"; fail "the message does not point to --headless"; }

# Through the login, which makes the device's player in the world, then out.
cat >"$out/login.txt" <<'EOF'
at 1 wait shown UpdateSourceLayer 60
at 1.05 wait idle 60
at 2 tap 160 240
at 2.5 wait idle 60
at 3 tap 160 312
at 3.5 wait shown CreatePlayerInfoScene 60
at 3.55 wait idle 60
at 4 quit
EOF
# The players of a world: "uuid created" a line.
players() {
  /usr/bin/python3 -c '
import sqlite3, sys
for row in sqlite3.connect(sys.argv[1]).execute("SELECT uuid, created FROM players"):
    print(row[0], row[1])' "$1"
}
# (The runs above kept theirs in the default data folder.)
rm -rf "$out/data"
for how in variable option; do
  docs="$out/documents-by-$how"
  for turn in 1 2; do
    if [ "$how" = variable ]; then
      (export QM_DOCUMENTS_DIR="$docs" && run --fast --script "$out/login.txt") >"$out/$how-$turn.txt" 2>&1
    else
      run --fast --script "$out/login.txt" --documents-dir "$docs" >"$out/$how-$turn.txt" 2>&1
    fi
    [ $? -eq 0 ] || { cat "$out/$how-$turn.txt"; fail "the run with documents by $how failed"; }
    [ -s "$docs/game-server.db" ] || fail "no world in the documents folder given by $how"
    players "$docs/game-server.db" >"$out/$how-players-$turn.txt" || fail "the world by $how cannot be read"
  done
  [ "$(wc -l <"$out/$how-players-1.txt")" -eq 1 ] || fail "the first run by $how made no one player"
  cmp -s "$out/$how-players-1.txt" "$out/$how-players-2.txt" ||
    fail "the second run by $how did not find the first one's world"
done
[ ! -e "$out/data/quilmora/game-server.db" ] || fail "a world was made in the default data folder"

# What the local game server refuses comes through as its own line with its
# status 2: documents in one of the caches' download folders (refused as the
# game refuses them, before the server makes its world there or anything
# else), and an option of the server's that is wrong.
caches="$out/refused-caches"
run --seconds 0.2 --fast --caches-dir "$caches" --documents-dir "$caches/Resource/mine" >"$out/refused.txt" 2>&1
status=$?
[ "$status" -eq 2 ] || { cat "$out/refused.txt"; fail "documents in the download folder: exit $status, not 2"; }
grep -q "lies in the caches' download folder Resource/" "$out/refused.txt" ||
  { cat "$out/refused.txt"; fail "no line names the download folder"; }
grep -q "did not start" "$out/refused.txt" && { cat "$out/refused.txt"; fail "a refusal was told as a failed start"; }
[ ! -e "$caches" ] || { find "$caches"; fail "something was made in the caches"; }
(export QM_GAME_SERVER_ARGS="--seed abc" && run --seconds 0.2 --fast --documents-dir "$out/documents-seed") \
  >"$out/server-option.txt" 2>&1
status=$?
[ "$status" -eq 2 ] || { cat "$out/server-option.txt"; fail "a wrong server option: exit $status, not 2"; }
grep -q "^game-server: --seed wants a whole number, not 'abc'$" "$out/server-option.txt" ||
  { cat "$out/server-option.txt"; fail "no line names the wrong server option"; }
[ ! -e "$out/documents-seed" ] || fail "a wrong server option made the documents folder"

# The returning player's watch command, run twice and stopped after its last
# line each time, in the battle: the second --reset is a new start on the
# machine too, so it plays as the first did, and the battle left in the old
# world never comes back in the new one. (The journey's screenshots written
# here, not in the checkout, where the README's command writes them.)
journey="$out/returning-player.txt"
sed "s| screenshot | screenshot $out/returning-|" "$src/tools/journeys/returning-player.txt" >"$journey"
docs="$out/documents-returning"
for turn in 1 2; do
  log="$out/returning-$turn.txt"
  (export QM_GAME_SERVER_ARGS="--reset --seed 7 --past-tutorial 1" &&
    run --headless --fast --seed 7 --documents-dir "$docs" --script "$journey") >"$log" 2>&1 &
  runner=$!
  until grep -q "script: the last line ran" "$log" || ! kill -0 "$runner" 2>/dev/null; do
    sleep 1
  done
  # (The game is the run command's child, under the subshell's.)
  pkill -TERM -f "app/quilmora .*--documents-dir $docs"
  wait "$runner"
  status=$?
  [ "$status" -eq 0 ] || { cat "$log"; fail "the returning player's run $turn exited $status"; }
  grep -q "script: the last line ran" "$log" || { cat "$log"; fail "the returning player's run $turn did not end"; }
  grep -q "resumed at round" "$log" && { cat "$log"; fail "run $turn resumed a battle of an old world"; }
done
# What such runs leave in the checkout stays out of git status.
if git -C "$src" rev-parse --git-dir >/dev/null 2>&1; then
  for picture in 01-daily-reward.png script-failure-line-12.png; do
    git -C "$src" check-ignore -q "$picture" || fail "git does not ignore $picture in the checkout's root"
  done
fi

# The server's --db still wins over the documents folder.
(export QM_GAME_SERVER_ARGS="--db $out/elsewhere.db" && run --seconds 0.2 --fast --documents-dir "$out/documents-db") \
  >"$out/db.txt" 2>&1 || { cat "$out/db.txt"; fail "the run with --db failed"; }
[ -s "$out/elsewhere.db" ] || fail "--db did not place the world"
[ ! -e "$out/documents-db/game-server.db" ] || fail "--db did not win over the documents folder"
echo "ok"
