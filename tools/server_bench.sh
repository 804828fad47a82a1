#!/usr/bin/env bash
# The board server's budget figures on this machine: a PostgreSQL cluster of its own in a temporary
# folder (fsync and synchronous commits on, as a real one), one tilora-server process on it, and
# tilora_board_load sending verified daily games from new keys, then reading a day's board of
# 1,000,000 entries with the rank of a random player; the server's peak memory; a second server
# process on the same database serving the same board. Needs the release build.
#
# usage: tools/server_bench.sh [--seconds S] [--connections C] [--threads T]
set -eu
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
server="${TILORA_SERVER:-$build/server/tilora-server}"
load="$build/tools/loadgen/tilora_board_load"
seconds=10 connections=32 threads=32
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds="$2"; shift 2 ;;
    --connections) connections="$2"; shift 2 ;;
    --threads) threads="$2"; shift 2 ;;
    *) echo "usage: tools/server_bench.sh [--seconds S] [--connections C] [--threads T]" >&2; exit 2 ;;
  esac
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
today="$(date -u +%F)"
yesterday="$(date -u -d yesterday +%F)"

# CPU seconds (user + system) of a process and of its children, from /proc.
cpu_of() {
  local total=0 p
  for p in "$@"; do
    [ -r /proc/$p/stat ] || continue
    total=$(awk -v t="$total" '{ print t + ($14 + $15) / 100 }' /proc/$p/stat)
  done
  echo "$total"
}
pg_pids() { local pm; pm="$(head -1 "$dir/data/postmaster.pid")"; echo "$pm $(pgrep -P "$pm" | tr '\n' ' ')"; }
echo "submissions (today's board, a new key each):"
s0="$(cpu_of "$pid")" p0="$(cpu_of $(pg_pids))"
"$load" --port "$port" --mode submit --seconds "$seconds" --connections "$connections" --day "$today" | tee "$dir/submit.json"
s1="$(cpu_of "$pid")" p1="$(cpu_of $(pg_pids))"
n="$(sed -n 's/.*"ok":\([0-9]*\).*/\1/p' "$dir/submit.json")"
awk -v s0="$s0" -v s1="$s1" -v p0="$p0" -v p1="$p1" -v n="$n" \
  'BEGIN { printf "CPU per submission: server %.3f ms, PostgreSQL %.3f ms\n", (s1 - s0) * 1000 / n, (p1 - p0) * 1000 / n }'

[ "${TILORA_BENCH_SUBMIT_ONLY:-0}" = 1 ] && exit 0
echo "seeding 1,000,000 entries on $yesterday ..."
psql_ -d board <<SQL
INSERT INTO daily_entry
  SELECT (DATE '$yesterday' - DATE '2026-01-01'), sha256(convert_to(lpad(to_hex(i), 32, '0'), 'UTF8')),
         'Player ' || i, (abs(hashint4(i)) % 2000), i, '{}'
  FROM generate_series(1, 1000000) AS i;
INSERT INTO daily_score SELECT day, score, count(*) FROM daily_entry WHERE day = (DATE '$yesterday' - DATE '2026-01-01') GROUP BY day, score;
VACUUM ANALYZE;
SQL
echo "a day's board with the player's rank, 1,000,000 entries:"
"$load" --port "$port" --mode board --seconds "$seconds" --connections "$connections" --day "$yesterday" --keys 1000000

echo "the server's memory: $(grep -E 'VmHWM|VmRSS' /proc/"$pid"/status | tr -s ' \t' ' ' | tr '\n' ' ')"

port2="$(start_server 2)"
a="$(curl -s "http://127.0.0.1:$port/api/daily/$yesterday/board?player=$(printf %032x 17)")"
b="$(curl -s "http://127.0.0.1:$port2/api/daily/$yesterday/board?player=$(printf %032x 17)")"
if [ -n "$a" ] && [ "$a" = "$b" ]; then echo "two server processes on one database: the same board"; else echo "two server processes disagree" >&2; exit 1; fi
echo "submissions shared by both processes:"
"$load" --port "$port" --mode submit --seconds "$seconds" --connections "$((connections / 2))" --day "$today" --key-offset 100000000 &
lp=$!
"$load" --port "$port2" --mode submit --seconds "$seconds" --connections "$((connections / 2))" --day "$today" --key-offset 200000000
wait $lp
