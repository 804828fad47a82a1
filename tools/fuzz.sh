#!/usr/bin/env bash
# Fuzzes the saved-game reader, the preference file reader, the template loader, the driver's
# command parser, the game record's reader and replay and the board client's reading of what
# the network answers with libFuzzer (clang, address and undefined-behaviour sanitizers), each
# for SECONDS (default 60), seeded with the corpora in tests/fuzz/corpus. New inputs go to
# build/fuzz/corpus/<target>; a crash is written to build/fuzz/findings/ and fails the run.
# Usage: tools/fuzz.sh [SECONDS] [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
SECONDS_EACH="${1:-60}"
shift || true
TARGETS=("$@")
[ ${#TARGETS[@]} -eq 0 ] && TARGETS=(saved_game prefs_file template_loader driver_commands game_record board_answer)

tools/setup.sh --fuzz
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"${FUZZ_JOBS:-4}"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export LSAN_OPTIONS="suppressions=$PWD/tests/lsan.supp"
mkdir -p build/fuzz/findings
status=0
printf '%-16s %12s %10s %s\n' target executions exec/s result
for t in "${TARGETS[@]}"; do
  work="build/fuzz/corpus/$t"
  mkdir -p "$work"
  log="build/fuzz/$t.log"
  if ./build/fuzz/tests/fuzz/fuzz_"$t" "$work" "tests/fuzz/corpus/$t" -max_total_time="$SECONDS_EACH" -timeout=20 \
       -rss_limit_mb=4096 -max_len=8192 -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$t-" >"$log" 2>&1; then
    result=clean
  else
    result="FOUND: see $log and build/fuzz/findings/"
    status=1
  fi
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  rate=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$' || echo "?")
  printf '%-16s %12s %10s %s\n' "$t" "$runs" "$rate" "$result"
done
exit $status
