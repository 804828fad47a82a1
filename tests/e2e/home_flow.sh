#!/usr/bin/env bash
# The home screen through the driver: popups, switches, rating, sharing, the orderly quit, the
# stored switches applied at the next start, and the screen drawn at its own size.
set -u
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
fail() { echo "FAIL: $*"; echo "--- output"; cat "$dir/out"; exit 1; }
line() { sed -n "$1p" "$dir/out"; }

store='"https://play.google.com/store/apps/details?id=com.korvel.ludora"'
cat > "$dir/script" <<SCRIPT
frames 1
state
click btnSetting
state
click btnMusic
state
click btnClose
click btnRate
click btnStar5
click btnRate
state
click btnClose
click btnShare
state
screen $dir/home.png
click btnSetting
click btnQuit
state
SCRIPT
"$bin" --headless --data-dir "$dir/data" --seed 3 --script "$dir/script" > "$dir/out" 2>"$dir/err"
status=$?
[ "$status" -eq 0 ] || fail "exit status $status"
[ "$(wc -l < "$dir/out")" -eq 5 ] || fail "expected 5 lines: nothing runs after quit"
line 1 | grep -q '"popup":null' || fail "no popup at start"
line 1 | grep -q '"scene":"HomeScene"' || fail "not the home scene"
line 2 | grep -q '"popup":"Home/PopupSetting"' || fail "settings popup not shown"
line 3 | grep -q '"musicDb":-80' || fail "music switch did not silence the mixer"
line 4 | grep -q '"popup":"Home/PopupRating"' || fail "five stars and Rate should leave the popup open"
line 4 | grep -qF "\"opened\":$store" || fail "store page not opened"
line 5 | grep -qF "\"text\":$store" || fail "share text"
line 5 | grep -q '"subject":"TiloraRavur"' || fail "share subject"
line 5 | grep -q '"title":"Share your high score"' || fail "share title"
line 5 | grep -q '"type":"text/plain"' || fail "share type"
line 5 | grep -q '"toast":"Link copied to the clipboard"' || fail "share toast"
[ -s "$dir/home.png" ] || fail "no screenshot"

# The next start applies the stored switches and shows the stored stars.
printf 'frames 1\nstate\nprefs\n' | "$bin" --headless --data-dir "$dir/data" > "$dir/out" 2>"$dir/err" || fail "second start"
line 1 | grep -q '"musicDb":-80' || fail "stored music switch not applied at start"
line 2 | grep -q '"star_count":5' || fail "star count not stored"

# The home screen draws at the screen's own size (1080 = 4 56, 1920 = 7 128 in the PNG header).
printf 'frames 1\nscreen %s\n' "$dir/big.png" | "$bin" --headless --size 1080x1920 --data-dir "$dir/data2" > "$dir/out" 2>"$dir/err" ||
  fail "big screen run"
size=$(od -An -tu1 -j16 -N8 "$dir/big.png" | tr -s ' ')
[ "$size" = " 0 0 4 56 0 0 7 128" ] || fail "screenshot is not 1080x1920: $size"
echo "home flow ok"
