#!/bin/sh
# The game executable's window and headless modes.
#   $1: the game executable   $2: a folder for its output
set -u
game="$1"
out="$2"
mkdir -p "$out"
fail() { echo "FAIL: $*"; exit 1; }

# Asked for a window where there is no display: a message that points to the
# headless mode and a failing exit status, and nothing else (no library's
# own complaint while the display is looked for).
text=$(env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "$game" --window 2>&1)
status=$?
echo "$text"
[ "$status" -ne 0 ] || fail "--window without a display exited 0"
echo "$text" | grep -q -- "--headless" || fail "the message does not mention --headless"
echo "$text" | grep -q "XDG_RUNTIME_DIR" && fail "a library's own message came before the game's"

# Headless: frames for half a second, the last one written out. Without a
# sound card the game says so in one line and the sound library's own
# complaints ("ALSA lib ...") stay out of the output.
rm -f "$out/headless.png"
env -u DISPLAY -u SDL_AUDIODRIVER "$game" --headless --seconds 0.5 --screenshot "$out/headless.png" \
  2>"$out/headless-log.txt" || { cat "$out/headless-log.txt"; fail "--headless failed"; }
cat "$out/headless-log.txt"
[ -s "$out/headless.png" ] || fail "no headless screenshot"
grep -q "^ALSA lib" "$out/headless-log.txt" && fail "the sound library wrote to the output"
[ "$(grep -c "audio" "$out/headless-log.txt")" -le 1 ] || fail "more than one line about the sound"
# The command line as a desktop user expects it.
"$game" --help | grep -q -- "--script FILE" || fail "--help does not list --script"
"$game" --help | grep -q "at SECONDS move \[BOUND\]" || fail "--help does not list the script's move"
# The version the start screen shows ("Ver " + the bundle's version) is the one
# --version prints.
bundled=$(sed -n 's/.*"bundle_version": *"\([^"]*\)".*/\1/p' "$(dirname "$game")/resources/config/game.json")
[ -n "$bundled" ] || fail "the bundle's settings name no version"
[ "$("$game" --version)" = "quilmora $bundled" ] || fail "--version does not print the bundle's version $bundled"
"$game" --no-such-option 2>"$out/usage.txt"
[ $? -eq 2 ] || fail "an unknown option did not exit 2"
grep -q "Usage: quilmora" "$out/usage.txt" || fail "an unknown option did not print the usage"
"$game" --headless --seconds soon 2>/dev/null
[ $? -eq 2 ] || fail "a bad value did not exit 2"
# --fast steps the clock of a headless run only: with a window it is refused.
text=$("$game" --window --fast 2>&1)
[ $? -eq 2 ] || fail "--fast with --window did not exit 2"
echo "$text" | grep -q -- "--fast needs --headless" || fail "--fast with --window is not refused by name: $text"

# The game server's host as a URL is taken; one of neither form stops the game
# before anything runs, with one line naming the setting.
for host in "ftp://127.0.0.1:1" "http://127.0.0.1" "127.0.0.1:99999" "http://127.0.0.1:1/path"; do
  text=$(env -u DISPLAY QM_CONFIG_GAME_SERVER_HOST="$host" "$game" --headless --seconds 5 2>&1)
  [ $? -eq 2 ] || fail "the server host '$host' did not exit 2: $text"
  [ "$(echo "$text" | grep -c "QM_CONFIG_GAME_SERVER_HOST")" -eq 1 ] ||
    fail "the server host '$host' is not named in one line: $text"
done
env -u DISPLAY QM_CONFIG_GAME_SERVER_HOST="http://127.0.0.1:1" "$game" --headless --seconds 0.3 \
  2>"$out/url-host-log.txt" || { cat "$out/url-host-log.txt"; fail "the server host as a URL failed"; }
grep -q "must be host:port" "$out/url-host-log.txt" && fail "the server host as a URL was refused"

# So does a configuration file that cannot be read (missing, a folder, not JSON),
# with one line naming it.
printf '{"game_server_host": ' >"$out/broken-config.json"
for config in "$out/no-such-config.json" "$out" "$out/broken-config.json"; do
  text=$(env -u DISPLAY QM_CONFIG_FILE="$config" "$game" --headless --seconds 5 2>&1)
  [ $? -eq 2 ] || fail "the configuration file '$config' did not exit 2: $text"
  [ "$(echo "$text" | grep -c .)" -eq 1 ] || fail "the configuration file '$config' took more than one line: $text"
  echo "$text" | grep -q "$config" || fail "the configuration file '$config' is not named: $text"
done

# A script is read whole before anything runs: its bad line is named.
printf 'at 1 tap 10 10\nat 2 fly 1 1\n' >"$out/bad-script.txt"
text=$(env -u DISPLAY "$game" --headless --script "$out/bad-script.txt" 2>&1)
[ $? -eq 2 ] || fail "a bad script did not exit 2"
echo "$text" | grep -q "line 2: unknown command" || fail "the bad script line is not named: $text"

# A scripted headless run pictures the start screen and quits on its own.
rm -f "$out/scripted.png"
printf 'at 0.5 screenshot %s\nat 0.6 quit\n' "$out/scripted.png" >"$out/script.txt"
env -u DISPLAY "$game" --headless --fast --script "$out/script.txt" || fail "the scripted run failed"
[ -s "$out/scripted.png" ] || fail "no scripted screenshot"
echo "ok"
