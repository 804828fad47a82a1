#!/usr/bin/env bash
# Installs the game into a temporary prefix, moves the installed copy elsewhere, and plays from
# it: the program finds its assets beside itself, not in the source tree or the build folder.
# Then a file taken out of the installed copy makes it fail, naming the file: proof that nothing
# else was read. Also checks the menu entry and the icon.
# Usage: install.sh /path/to/build/tilora
set -euo pipefail
TILORA="${1:?usage: $0 /path/to/build/tilora}"
BUILD="$(dirname "$TILORA")"
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

cmake --install "$BUILD" --prefix "$WORK/first" >/dev/null
mv "$WORK/first" "$WORK/moved"
PREFIX="$WORK/moved"
fail() { echo "FAIL: $*"; exit 1; }

[ -x "$PREFIX/bin/tilora" ] || fail "the program is installed in bin/"
[ -f "$PREFIX/share/tilora/settings.json" ] || fail "the settings are installed"
[ -f "$PREFIX/share/tilora/Resources/Play/Grid/Block.json" ] || fail "the templates are installed"
ls "$PREFIX/share/tilora/Resources/Sound/"*.wav >/dev/null 2>&1 || fail "the generated sounds are installed"
desktop="$PREFIX/share/applications/tilora.desktop"
grep -qx 'Exec=tilora' "$desktop" && grep -qx 'Icon=tilora' "$desktop" && grep -qx 'Type=Application' "$desktop" \
  || fail "the menu entry starts tilora with its icon"
grep -q '<svg' "$PREFIX/share/icons/hicolor/scalable/apps/tilora.svg" || fail "the icon is installed"

play() {
  printf 'frames 2\nstate\nclick btnClassic\nframes 2\ndrag 0 0 0\ndrag 0 4 4\nwait 1\nstate\nquit\n' |
    "$PREFIX/bin/tilora" --headless --data-dir "$WORK/data" --seed 3 2>&1
}
out="$(play)" || fail "the installed game plays: $out"
python3 -c '
import json, sys
home, game = (json.loads(l) for l in sys.argv[1].splitlines()[-2:])
assert home["scene"] == "HomeScene" and "Music/Home Screen Music" in home["audio"]["playing"], home
assert game["scene"] == "PlayScene" and game["score"] > 0 and game["grid"]["cells"], game
' "$out" || fail "the installed game shows home with its music, places pieces and scores: $out"

# The board's server is installed beside the game and starts from the moved copy.
[ -x "$PREFIX/bin/tilora-server" ] || fail "the board's server is installed in bin/"
"$PREFIX/bin/tilora-server" --port 0 --db "sqlite:$WORK/board.sqlite" --site "" >"$WORK/server.out" 2>"$WORK/server.err" &
server=$!
for _ in $(seq 100); do grep -q '^listening' "$WORK/server.out" && break; sleep 0.05; done
port="$(sed -n 's|^listening on http://127.0.0.1:\([0-9]*\)/$|\1|p' "$WORK/server.out")"
health="$(curl -s "http://127.0.0.1:$port/api/health" || true)"
kill "$server"; wait "$server" || true
[ "$health" = '{"db":"sqlite","ok":true}' ] || fail "the installed server answers its health: $health $(cat "$WORK/server.err")"

mv "$PREFIX/share/tilora/Resources/Play/Grid/Block.json" "$WORK/Block.json"
if out="$(play)"; then fail "with a file taken out the installed copy still ran (it read assets elsewhere)"; fi
grep -q 'Play/Grid/Block' <<<"$out" || fail "the missing file is named: $out"
mv "$WORK/Block.json" "$PREFIX/share/tilora/Resources/Play/Grid/Block.json"

# A broken file ends the run the orderly way, at the start of the scene that can reach it, naming
# it: status 1 and nothing from the sanitizers, also for art the game picks only in play (a line's
# glow) and for an ad's icon.
for broken in Play/Grid/Block.json Play/Grid/LineGlow/3.svg Ads/IconBomb.svg; do
  file="$PREFIX/share/tilora/Resources/$broken"
  [ -f "$file" ] && mv "$file" "$WORK/kept"
  echo '<svg width="10" height="10"' > "$file"
  status=0
  out="$(play)" || status=$?
  [ "$status" -eq 1 ] || fail "a broken $broken ends the run with status 1, not $status: $out"
  grep -q "cannot start: .*${broken%.*}" <<<"$out" || fail "a broken $broken stops a scene's start, named: $out"
  ! grep -q 'Sanitizer\|runtime error' <<<"$out" || fail "a broken $broken ends the run cleanly: $out"
  rm "$file"
  [ -f "$WORK/kept" ] && mv "$WORK/kept" "$file"
done
echo ok
