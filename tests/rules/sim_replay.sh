#!/bin/bash
# `tilora_sim replay` on the simulator's own records of every mode: each replays, from its file and
# from standard input, to the score and end the game was played to; a record with a move on a
# taken cell is refused naming that move, and so are a newer format and malformed text.
#   sim_replay.sh TILORA_SIM
set -u
sim=$1
dir=$(mktemp -d /tmp/tilora-sim-replay-XXXXXX)
trap 'rm -rf "$dir"' EXIT
status=0
fail() { echo "FAIL: $*"; status=1; }

for mode in classic time bomb daily; do
  summary=$("$sim" --mode "$mode" --games 1 --seed 11 --records "$dir/$mode" --json | tail -1)
  file=$(ls "$dir/$mode"/*.json)
  from_file=$("$sim" replay "$file") || fail "$mode: the record was refused"
  from_stdin=$("$sim" replay - < "$file") || fail "$mode: the record was refused from standard input"
  [ "$from_file" = "$from_stdin" ] || fail "$mode: the file gives $from_file, standard input $from_stdin"
  python3 - "$summary" "$from_file" "$mode" <<'PY' || status=1
import json, sys
played, replayed, mode = json.loads(sys.argv[1]), json.loads(sys.argv[2]), sys.argv[3]
end = next(iter(played["end_reasons"]))
want = {"score": played["score"]["max"], "moves": played["moves"], "end": "none" if end == "move_cap" else end}
if replayed != want:
    print(f"FAIL: {mode}: played {want}, replayed {replayed}")
    sys.exit(1)
print(f"{mode}: {replayed}")
PY
done

# The second move put on the first one's cell.
python3 - "$dir/classic/classic-11.json" "$dir/taken.json" <<'PY'
import json, sys
r = json.load(open(sys.argv[1]))
r["entries"] = r["entries"][:2] + r["entries"][:2] + r["entries"][4:]
open(sys.argv[2], "w").write(json.dumps(r, separators=(",", ":")))
PY
sed 's/"format":1/"format":2/' "$dir/classic/classic-11.json" > "$dir/newer.json"
printf '{"format":1,"rules":2,"mode":"classic","seed":"1"' > "$dir/cut.json"
for c in "taken.json:entry 2 (move 2): the piece does not fit there" "newer.json:record format 2 is not known" "cut.json:expected"; do
  name=${c%%:*} want=${c#*:}
  if out=$("$sim" replay - < "$dir/$name" 2>&1); then fail "$name was replayed: $out"
  elif ! grep -qF "$want" <<< "$out"; then fail "$name: refused with '$out', not '$want'"
  else echo "$name refused: $out"; fi
done
"$sim" replay "$dir/missing.json" 2> /dev/null && fail "a missing file was replayed"
exit $status
