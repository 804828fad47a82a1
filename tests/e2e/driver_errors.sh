#!/usr/bin/env bash
# Hostile driver input in a game: each line gives exactly one output line, an error naming the
# problem or the expected answer, and the run goes on.
set -u
bin="$1"
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/with space"

# command | pattern of its one output line
bad=$(printf '\xff\xfe')       # not UTF-8
shown=$(printf '\xef\xbf\xbd')  # U+FFFD, as each bad byte prints
cases=(
  "drag 0 -2147483648 0|^error: COL must be -1000 to 1000: -2147483648$"
  "drag 0 0 99999999999999999999|^error: ROW must be -1000 to 1000: 99999999999999999999$"
  "drag 9223372036854775808 0 0|^error: SLOT must be 0 to 2: 9223372036854775808$"
  "drag 1 0 0x|^error: ROW is not a whole number: 0x$"
  "drag 0 1e3 0|^error: COL is not a whole number: 1e3$"
  "frames 99999999999|^error: not a frame count"
  "tap 1e300 0|^error: pixel out of range"
  "screen /dev/full|^error: cannot write /dev/full: No space left on device$"
  "screen $dir/missing/x.png|^error: cannot write .*: No such file or directory$"
  "find ${bad}x|^\{\"active\":false,\"found\":false,.*\"name\":\"${shown}${shown}x\""
  "find   Background  |\"found\":true.*\"name\":\"Background\""
  "focus 2|^error: focus takes 0 or 1$"
  "board|^\{\"boards\":\{\},\"enabled\":false,\"inFlight\":0,\"key\":false,.*\"posts\":0,"
  "board fly|^error: board takes nothing, wait, optin 0\|1, name TEXT, offer or request YYYY-MM-DD$"
  "board optin 2|^error: board optin must be 0 to 1: 2$"
  "board name  <b>|^error: A name is 1 to 16 letters, digits, spaces or the marks"
  "board name|^error: A name is 1 to 16 letters"
  "board offer|^error: not in a daily game$"
  "board request 2027-02-30|^error: board request takes a day as YYYY-MM-DD$"
)
script="$dir/script"
printf 'frames 1\n' > "$script"
for c in "${cases[@]}"; do
  printf '%s\n' "${c%%|*}" >> "$script"
done
printf 'screen %s/with space/a b.png\n' "$dir" >> "$script"
LC_ALL=C "$bin" --headless --play classic --data-dir "$dir/data" --script "$script" > "$dir/out" 2> "$dir/err"
status=$?
[ "$status" -eq 1 ] || { echo "FAIL: status $status, expected 1"; cat "$dir/out" "$dir/err"; exit 1; }
n=1
for c in "${cases[@]}"; do
  got=$(sed -n "${n}p" "$dir/out")
  LC_ALL=C grep -aEq -- "${c#*|}" <<< "$got" || { echo "FAIL: ${c%%|*}"; echo "  got: $got"; exit 1; }
  n=$((n + 1))
done
[ "$(wc -l < "$dir/out")" -eq ${#cases[@]} ] || { echo "FAIL: extra output"; cat "$dir/out"; exit 1; }
head -c 8 "$dir/with space/a b.png" | od -An -c | grep -q 'P   N   G' || { echo "FAIL: a path with spaces"; exit 1; }
[ ! -e "$dir/with" ] || { echo "FAIL: the path was cut at a space"; exit 1; }
echo "driver errors ok"
