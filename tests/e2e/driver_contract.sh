#!/usr/bin/env bash
# The driver's process contract: one line per printing command, errors as "error: …" with the run
# going on and exit status 1, time only inside commands, screenshots written, quit the orderly way.
set -u
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; echo "--- output"; cat "$dir/out"; exit 1; }

cat > "$dir/script" <<SCRIPT
# a comment line, then a blank one

state
bogus command
frames 2
find Background
frames -1
screen $dir/shot.png
prefs
quit
state
SCRIPT
"$bin" --headless --data-dir "$dir/data" --seed 7 --script "$dir/script" > "$dir/out" 2>"$dir/err"
status=$?
[ "$status" -eq 1 ] || fail "exit status $status, expected 1 after a failing command"
[ "$(wc -l < "$dir/out")" -eq 5 ] || fail "expected 5 output lines (nothing after quit)"
sed -n 1p "$dir/out" | grep -q '"scene":"HomeScene"' || fail "state does not start in HomeScene"
sed -n 2p "$dir/out" | grep -q '^error: unknown command bogus' || fail "unknown command not reported"
sed -n 3p "$dir/out" | grep -q '"found":true' || fail "find Background"
sed -n 4p "$dir/out" | grep -q '^error: ' || fail "a negative frame count is an error"
sed -n 5p "$dir/out" | grep -q '^{' || fail "prefs prints one JSON object"
[ -s "$dir/shot.png" ] || fail "no screenshot"
head -c 8 "$dir/shot.png" | od -An -c | grep -q 'P   N   G' || fail "screenshot is not a PNG"

# Standard input works the same, a command at a time, and a clean run exits 0.
printf 'frames 1\nstate\n' | "$bin" --headless --data-dir "$dir/data" > "$dir/out" || fail "clean run failed"
grep -q '"scene":"HomeScene"' "$dir/out" || fail "state over standard input"
# `record`: outside a game an error; in one, the game's record as one line of JSON that names its
# mode and seed and lists the move just made.
printf 'record\n' | "$bin" --headless --data-dir "$dir/rec" > "$dir/out"
sed -n 1p "$dir/out" | grep -q '^error: not in a game' || fail "record outside a game"
printf 'frames 30\ndrag 0 5 5\nrecord\n' | "$bin" --headless --data-dir "$dir/rec" --seed 3 --play classic > "$dir/out"
sed -n 1p "$dir/out" | grep -q '^{"format":1,"rules":[0-9]*,"mode":"classic","seed":"3","catalogue":"[0-9a-f]\{16\}","entries":"[0-9a-z]\{2\}"}$' ||
  fail "record in a game"
echo "driver contract ok"
