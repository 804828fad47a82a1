#!/usr/bin/env bash
# The board server's budget figures on this machine: a PostgreSQL cluster of its own in a temporary
# folder (fsync and synchronous commits on, as a real one), a day's board seeded with 1,000,000
# entries, one tilora-server process on it, and tilora_board_load, run after run: verified daily
# games from new keys at the budget's rate (each latency counted from when its game was due) and
# flat out, then reads of the board with the rank of a random player. Each run prints the load
# average beside its figures (the machine may be shared), the end the minimum, median and maximum
# of each figure; then the server's peak memory, and a second server process on the same database
# serving the same board and sharing a flood of games. Needs the release build.
#
# usage: tools/server_bench.sh [--runs N] [--seconds S] [--rate R] [--connections C] [--threads T]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
server="${TILORA_SERVER:-$build/server/tilora-server}"
load="$build/tools/loadgen/tilora_board_load"
runs=3 seconds=10 rate=5000 connections=32 threads=32
usage="usage: tools/server_bench.sh [--runs N] [--seconds S] [--rate R] [--connections C] [--threads T]"
while [ $# -gt 0 ]; do
  [ $# -ge 2 ] || { echo "$usage" >&2; exit 2; }
  case "$1" in
    --runs) runs="$2" ;;
    --seconds) seconds="$2" ;;
    --rate) rate="$2" ;;
    --connections) connections="$2" ;;
    --threads) threads="$2" ;;
    *) echo "$usage" >&2; exit 2 ;;
  esac
  shift 2
done
for f in "$server" "$load"; do [ -x "$f" ] || { echo "missing $f: build the release preset first" >&2; exit 1; }; done
bin="$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -1)"
[ -x "$bin/initdb" ] || { echo "PostgreSQL's server is not installed (tools/setup.sh)" >&2; exit 1; }

dir="$(mktemp -d /tmp/tilora-bench-XXXXXX)"
as=()
if [ "$(id -u)" -eq 0 ]; then chown postgres: "$dir"; as=(runuser -u postgres --); fi
# The servers are started in command substitutions (subshells), so each leaves its pid in a file.
cleanup() {
  local f p
  for f in "$dir"/server*.pid; do
    [ -f "$f" ] || continue
    p="$(cat "$f")"
    kill "$p" 2>/dev/null || true
    for _ in $(seq 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.05; done
  done
  "${as[@]}" "$bin/pg_ctl" -D "$dir/data" -m fast stop >/dev/null 2>&1 || true
  rm -rf "$dir"
}
trap cleanup EXIT

"${as[@]}" "$bin/initdb" -D "$dir/data" -U postgres -A trust -E UTF8 >/dev/null
"${as[@]}" "$bin/pg_ctl" -D "$dir/data" -w -l "$dir/log" \
  -o "-k $dir -c listen_addresses= -c max_connections=300 -c shared_buffers=256MB" start >/dev/null
psql_() { psql -q -X -v ON_ERROR_STOP=1 -h "$dir" -U postgres "$@"; }
psql_ -d postgres -c "CREATE DATABASE board"
url="postgresql:///board?host=$dir&user=postgres"

start_server() {  # prints the port
  local out="$dir/server$1.out"
  "$server" --port 0 --db "$url" --threads "$threads" --limit-key 0 --limit-address 0 >"$out" 2>"$dir/server$1.err" &
  echo $! >"$dir/server$1.pid"
  for _ in $(seq 100); do
    grep -q listening "$out" 2>/dev/null && break
    sleep 0.05
  done
  sed -n 's|.*:\([0-9]*\)/$|\1|p' "$out"
}
port="$(start_server 1)"
pid="$(cat "$dir/server1.pid")"
# The seeded day is yesterday (UTC), a day still open for games, so the games go onto the big board.
day="$(date -u -d yesterday +%F)"

echo "seeding 1,000,000 entries on $day ..."
psql_ -d board <<SQL
INSERT INTO daily_entry
  SELECT (DATE '$day' - DATE '2026-01-01'), sha256(convert_to(lpad(to_hex(i), 32, '0'), 'UTF8')),
         'Player ' || i, (abs(hashint4(i)) % 2000), i, '{}'
  FROM generate_series(1, 1000000) AS i;
INSERT INTO daily_score SELECT day, score, count(*) FROM daily_entry WHERE day = (DATE '$day' - DATE '2026-01-01') GROUP BY day, score;
VACUUM ANALYZE;
CHECKPOINT;
SQL

# CPU seconds (user + system) of processes, from /proc.
cpu_of() {
  local total=0 p
  for p in "$@"; do
    [ -r /proc/$p/stat ] || continue
    total=$(awk -v t="$total" '{ print t + ($14 + $15) / 100 }' /proc/$p/stat)
  done
  echo "$total"
}
pg_pids() { local pm; pm="$(head -1 "$dir/data/postmaster.pid")"; echo "$pm $(pgrep -P "$pm" | tr '\n' ' ')"; }
field() { sed -n "s/.*\"$1\":\([0-9.e+-]*\).*/\1/p" "$2"; }
loadavg() { cut -d' ' -f1-3 /proc/loadavg; }
keys=100000000
: >"$dir/figures"
for run in $(seq "$runs"); do
  echo "run $run of $runs:"
  keys=$((keys + 100000000))
  l0="$(loadavg)" s0="$(cpu_of "$pid")" p0="$(cpu_of $(pg_pids))"
  "$load" --port "$port" --mode submit --seconds "$seconds" --connections "$connections" --day "$day" --rate "$rate" \
    --key-offset "$keys" >"$dir/paced.json"
  s1="$(cpu_of "$pid")" p1="$(cpu_of $(pg_pids))"
  n="$(field ok "$dir/paced.json")"
  echo "  games at $rate/s (load $l0): $(cat "$dir/paced.json")"
  awk -v s0="$s0" -v s1="$s1" -v p0="$p0" -v p1="$p1" -v n="$n" \
    'BEGIN { printf "  CPU per game: server %.3f ms, PostgreSQL %.3f ms\n", (s1 - s0) * 1000 / n, (p1 - p0) * 1000 / n }'
  l1="$(loadavg)"
  "$load" --port "$port" --mode submit --seconds "$seconds" --connections "$connections" --day "$day" \
    --key-offset "$((keys + 50000000))" >"$dir/flat.json"
  echo "  games flat out (load $l1): $(cat "$dir/flat.json")"
  l2="$(loadavg)"
  "$load" --port "$port" --mode board --seconds "$seconds" --connections "$connections" --day "$day" --keys 1000000 >"$dir/board.json"
  echo "  board reads flat out (load $l2): $(cat "$dir/board.json")"
  echo "$(field p99_ms "$dir/paced.json") $(field per_second "$dir/paced.json") $(field per_second "$dir/flat.json")" \
    "$(field p99_ms "$dir/flat.json") $(field p99_ms "$dir/board.json") $(field per_second "$dir/board.json") ${l0%% *}" >>"$dir/figures"
done
echo "over $runs runs (min / median / max):"
for i in 1 2 3 4 5 6 7; do
  label=("" "games at $rate/s, p99 ms" "games at $rate/s, kept /s" "games flat out, kept /s" "games flat out, p99 ms"
         "board reads, p99 ms" "board reads /s" "load average (1 min) at the start")
  sort -g -k"$i","$i" "$dir/figures" | awk -v i="$i" -v label="${label[$i]}" \
    '{ v[NR] = $i } END { printf "  %-36s %10.2f %10.2f %10.2f\n", label, v[1], v[int((NR + 1) / 2)], v[NR] }'
done
echo "the server's memory: $(grep -E 'VmHWM|VmRSS' /proc/"$pid"/status | tr -s ' \t' ' ' | tr '\n' ' ')"

port2="$(start_server 2)"
a="$(curl -s "http://127.0.0.1:$port/api/daily/$day/board?player=$(printf %032x 17)")"
b="$(curl -s "http://127.0.0.1:$port2/api/daily/$day/board?player=$(printf %032x 17)")"
if [ -n "$a" ] && [ "$a" = "$b" ]; then echo "two server processes on one database: the same board"; else echo "two server processes disagree" >&2; exit 1; fi
echo "games shared by both processes, flat out:"
"$load" --port "$port" --mode submit --seconds "$seconds" --connections "$((connections / 2))" --day "$day" --key-offset 2000000000 &
lp=$!
"$load" --port "$port2" --mode submit --seconds "$seconds" --connections "$((connections / 2))" --day "$day" --key-offset 2050000000
wait $lp
