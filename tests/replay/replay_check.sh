#!/bin/bash
# Replays the seeded bot games of tests/replay/games.txt.gz through the headless game and
# compares the rule fields of every move (score, level, cells, tray, items, life, time, end
# reason) byte for byte with the recorded ones.
#   replay_check.sh TILORA_BOT [--update]
set -u
bot=$1
here=$(cd "$(dirname "$0")" && pwd)
out=$(mktemp /tmp/tilora-replay-XXXXXX.txt)
trap 'rm -f "$out"' EXIT
if ! "$bot" record --games 8 --seed 1 --max-moves 150 --out "$out" 2>/dev/null; then
  echo "the bot could not play the games through"; exit 1
fi
if [ "${2:-}" = "--update" ]; then gzip -9 -n -c "$out" > "$here/games.txt.gz"; echo "recorded $(wc -l < "$out") lines"; exit 0; fi
if zcat "$here/games.txt.gz" | cmp -s - "$out"; then
  echo "$(wc -l < "$out") lines the same"; exit 0
fi
echo "the games differ from the record; first differences:"
diff <(zcat "$here/games.txt.gz") "$out" | head -c 3000
exit 1
