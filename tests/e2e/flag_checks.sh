#!/usr/bin/env bash
# Flags the game refuses, each with one line on standard error and its exit status, and the
# edges it still takes.
set -u
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/folder"
printf 'frames 1\n' > "$dir/ok"

# status | stderr pattern (empty: nothing) | flags
cases=(
  "2|^tilora: --size takes WxH|--size 16x8192"
  "2|^tilora: --size takes WxH|--size 239x900"
  "2|^tilora: --size takes WxH|--size 4097x4096"
  "2|^tilora: --size takes WxH|--size 300x1201"
  "2|^tilora: --size takes WxH|--size -720x1280"
  "2|^tilora: --size takes WxH|--size 720x1280x"
  "2|^tilora: --size takes WxH|--size 99999999999x1"
  "0||--size 240x960"
  "0||--size 4096x1024"
  "2|^tilora: --safe-area takes T,R,B,L|--safe-area 141,0,102"
  "2|^tilora: --safe-area takes T,R,B,L|--safe-area 141,0,102,0,5"
  "2|^tilora: --safe-area takes T,R,B,L|--safe-area -1,0,0,0"
  "2|^tilora: --safe-area takes T,R,B,L|--safe-area 1.5,0,0,0"
  "2|^tilora: --safe-area leaves less than half of the 720x1280 screen|--safe-area 400,0,300,0"
  "2|^tilora: --safe-area leaves less than half of the 390x844 screen|--size 390x844 --safe-area 0,100,0,100"
  "0||--size 1170x2532 --safe-area 141,0,102,0"
  "1|^tilora: cannot read script .*: it is a folder|--script $dir/folder"
  "1|^tilora: cannot read script .*: No such file or directory|--script $dir/missing"
  "0||--script $dir/ok"
  "2|^tilora: --play takes classic, time.* bomb|--play chess"
  "2|^tilora: --play takes classic, time.* bomb|--play Bomb"
  "0||--play bomb"
  "2|^tilora: --seed takes a whole number from 0 to 18446744073709551615$|--seed 18446744073709551616"
  "2|^tilora: --seed takes a whole number from 0 to 18446744073709551615$|--seed -1"
  "2|^tilora: --seed takes a whole number from 0 to 18446744073709551615$|--seed +5"
  "2|^tilora: --seed takes a whole number from 0 to 18446744073709551615$|--seed 5x"
  "0||--seed 18446744073709551615"
  "0||--seed 0"
)
for c in "${cases[@]}"; do
  IFS='|' read -r want pattern flags <<< "$c"
  # shellcheck disable=SC2086
  printf 'frames 1\n' | "$bin" --headless --data-dir "$dir/data" $flags > "$dir/out" 2> "$dir/err"
  got=$?
  [ "$got" -eq "$want" ] || { echo "FAIL: $flags: status $got, expected $want"; cat "$dir/err"; exit 1; }
  if [ -n "$pattern" ]; then
    [ "$(wc -l < "$dir/err")" -eq 1 ] || { echo "FAIL: $flags: expected one line"; cat "$dir/err"; exit 1; }
    grep -q "$pattern" "$dir/err" || { echo "FAIL: $flags: message"; cat "$dir/err"; exit 1; }
  else
    [ ! -s "$dir/err" ] || { echo "FAIL: $flags: unexpected message"; cat "$dir/err"; exit 1; }
  fi
done

# The safe area given is the one laid out in: the top buttons clear of a 141-pixel notch.
printf 'frames 1\nfind btnSetting\n' | "$bin" --headless --data-dir "$dir/data" --size 1170x2532 --safe-area 141,0,102,0 > "$dir/out" 2> "$dir/err"
python3 -c 'import json,sys; b=json.loads(open(sys.argv[1]).read().splitlines()[0]); sys.exit(0 if b["y"] - b["h"] / 2 >= 141 else 1)' "$dir/out" ||
  { echo "FAIL: --safe-area: the settings button under the notch"; cat "$dir/out"; exit 1; }

# An empty data folder name is refused, not taken as the per-user folder.
printf 'frames 1\n' | "$bin" --headless --data-dir '' > "$dir/out" 2> "$dir/err"
[ $? -eq 2 ] && [ "$(wc -l < "$dir/err")" -eq 1 ] && grep -q "^tilora: --data-dir needs a folder" "$dir/err" ||
  { echo "FAIL: --data-dir ''"; cat "$dir/err"; exit 1; }

# A script that never ends a line: one error line per 64 KiB-long line, and memory stays small.
head -c 300000 /dev/zero > "$dir/zeros"
printf '\nstate\n' >> "$dir/zeros"
"$bin" --headless --data-dir "$dir/data" --script "$dir/zeros" > "$dir/out" 2> "$dir/err"
[ $? -eq 1 ] || { echo "FAIL: an over-long line sets status 1"; exit 1; }
[ "$(sed -n 1p "$dir/out")" = "error: line longer than 64 KiB" ] || { echo "FAIL: over-long line"; cat "$dir/out"; exit 1; }
[ "$(wc -l < "$dir/out")" -eq 2 ] && sed -n 2p "$dir/out" | grep -q '"scene":"HomeScene"' ||
  { echo "FAIL: the line after an over-long one runs"; cat "$dir/out"; exit 1; }
echo "flag checks ok"
