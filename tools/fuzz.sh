#!/bin/bash
# The fuzz tree (build/fuzz, clang with libFuzzer, AddressSanitizer and UBSan).
# The Wine targets (the Windows tree, build/win, fuzz/wine/): the seeded mutation driver, no instrumentation.
#   tools/fuzz.sh build            configures and builds it, and the Windows tree's Wine targets
#   tools/fuzz.sh replay           runs each libFuzzer target once over its checked-in corpus (fuzz/corpus/<target>/);
#                                  the Wine targets replay theirs in the Windows tree's ctest
#   tools/fuzz.sh run [TARGET]     fuzzes every target (or one) for FUZZ_SECONDS each (default 60), side by side
#                                  on the machine's cores; new inputs go to build/fuzz/work/<target>/, crashes to
#                                  build/fuzz/crashes/<target>/; prints executions per second, coverage and crashes.
#                                  A Wine target runs its corpus and FUZZ_WINE_INPUTS mutated inputs (default 20000)
#                                  from FUZZ_SEED (default today's date as YYYYMMDD)
#   tools/fuzz.sh merge TARGET DIR...  minimises DIR... into the target's checked-in corpus (-merge=1)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tree=build/fuzz
win=build/win
wine_list=$win/wine-fuzz-targets.txt
corpus=fuzz/corpus
jobs=${FUZZ_JOBS:-$(nproc)}

fail() { echo "fuzz: FAILED: $*" >&2; exit 1; }

build() {
  mkdir -p build
  CC=clang CXX=clang++ cmake -S fuzz -B "$tree" >build/configure-fuzz.log 2>&1 \
    || { cat build/configure-fuzz.log; fail "configuring the fuzz tree"; }
  cmake --build "$tree" -j "$jobs" || fail "building the fuzz tree"
  cmake -S . -B "$win" -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Debug \
    >build/configure-win.log 2>&1 || { cat build/configure-win.log; fail "configuring the Windows tree"; }
  cmake --build "$win" -j "$jobs" --target $(cut -d' ' -f1 "$wine_list") || fail "building the Wine fuzz targets"
}

wine_targets() {
  [ -f "$wine_list" ] && cut -d' ' -f1 "$wine_list"
}

# The libFuzzer targets of the run: all, the one named, or none when the name is a Wine target's.
targets() {
  if [ -n "${1:-}" ]; then
    if grep -qsx "$1" "$tree/fuzz-targets.txt"; then
      echo "$1"
    elif ! wine_targets | grep -qx "$1"; then
      fail "no fuzz target named $1 (see $tree/fuzz-targets.txt and $wine_list)"
    fi
  else
    cat "$tree/fuzz-targets.txt"
  fi
}

# The options every run of a target takes: a time-out per input, its dictionary and its own options
# (fuzz/corpus/<target>.options, one line) when it has them.
options() {
  local t=$1
  echo "-timeout=5 -rss_limit_mb=4096 -print_final_stats=1"
  [ -f "$corpus/$t.dict" ] && echo "-dict=$corpus/$t.dict"
  [ -f "$corpus/$t.options" ] && cat "$corpus/$t.options"
}

replay() {
  local failed=0 t
  for t in $(targets); do
    [ -d "$corpus/$t" ] || { echo "fuzz: $t has no corpus ($corpus/$t)" >&2; failed=1; continue; }
    local count
    count=$(find "$corpus/$t" -type f | wc -l)
    if "$tree/$t" $(options "$t") -runs=0 "$corpus/$t" >"$tree/replay-$t.log" 2>&1; then
      printf '  %-24s %5d inputs  ok\n' "$t" "$count"
    else
      printf '  %-24s %5d inputs  FAILED (log: %s)\n' "$t" "$count" "$tree/replay-$t.log"
      tail -30 "$tree/replay-$t.log" >&2
      failed=1
    fi
  done
  return $failed
}

run_one() {
  local t=$1 seconds=$2
  mkdir -p "$tree/work/$t" "$tree/crashes/$t"
  "$tree/$t" $(options "$t") -max_total_time="$seconds" -artifact_prefix="$tree/crashes/$t/" \
    "$tree/work/$t" "$corpus/$t" >"$tree/run-$t.log" 2>&1
}

# A Wine target: its corpus and dictionary, the fixed count of mutated inputs, crashes to its crashes folder.
run_wine_one() {
  local t=$1 program
  program=$(grep "^$t " "$wine_list" | cut -d' ' -f2-)
  mkdir -p "$tree/crashes/$t"
  local args=(--corpus "Z:$root/$corpus/$t" --inputs "$wine_inputs" --seed "$wine_seed"
    --artifacts "Z:$root/$tree/crashes/$t")
  [ -f "$corpus/$t.dict" ] && args+=(--dict "Z:$root/$corpus/$t.dict")
  cmake/wine-run "$program" "${args[@]}" >"$tree/run-$t.log" 2>&1
  echo "exit code $?" >>"$tree/run-$t.log"
}

run() {
  local seconds=${FUZZ_SECONDS:-60} list wine_run=""
  list=$(targets "${1:-}") || exit 1
  if [ -z "${1:-}" ]; then
    wine_run=$(wine_targets)
  elif wine_targets | grep -qx "$1"; then
    wine_run=$1
  fi
  export -f run_one options
  export tree corpus
  if [ -n "$list" ]; then
    echo "fuzzing $(echo "$list" | wc -w) target(s) for ${seconds}s each, $jobs at a time"
    echo "$list" | xargs -P "$jobs" -I{} bash -c 'run_one {} '"$seconds"
  fi
  if [ -n "$wine_run" ]; then
    wine_inputs=${FUZZ_WINE_INPUTS:-20000}
    wine_seed=${FUZZ_SEED:-$(date -u +%Y%m%d)}
    echo "fuzzing $(echo "$wine_run" | wc -w) Wine target(s) for $wine_inputs inputs each from seed $wine_seed"
    KALVOR_TEST_RUN=1 source tools/wine-env.sh
    export -f run_wine_one
    export root wine_list wine_inputs wine_seed
    echo "$wine_run" | xargs -P "$jobs" -I{} bash -c 'run_wine_one {}'
    stop_wine_env
  fi
  local crashed=0 t
  printf '  %-24s %10s %8s %8s %8s\n' target exec/s cov ft crashes
  for t in $list; do
    local log=$tree/run-$t.log stats crashes
    stats=$(grep -E '^#[0-9]+' "$log" | tail -1)
    crashes=$(find "$tree/crashes/$t" -type f | wc -l)
    printf '  %-24s %10s %8s %8s %8s\n' "$t" \
      "$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')" \
      "$(echo "$stats" | grep -o 'cov: [0-9]*' | grep -o '[0-9]*')" \
      "$(echo "$stats" | grep -o 'ft: [0-9]*' | grep -o '[0-9]*')" "$crashes"
    [ "$crashes" -eq 0 ] || crashed=1
  done
  for t in $wine_run; do
    local log=$tree/run-$t.log crashes done_line
    crashes=$(find "$tree/crashes/$t" -type f | wc -l)
    done_line=$(grep '^==WINEFUZZ== done' "$log")
    # A run that ended without its summary line (a crash the driver could not write, a bad option) counts too.
    [ -n "$done_line" ] || [ "$crashes" -gt 0 ] || crashes=1
    printf '  %-24s %10s %17s %8s\n' "$t" "$(echo "$done_line" | grep -o '[0-9]* inputs/s' | grep -o '^[0-9]*')" \
      "n/a (no instrumentation)" "$crashes"
    [ "$crashes" -eq 0 ] || crashed=1
  done
  [ $crashed -eq 0 ] || fail "crash(es) found: see $tree/crashes/ and $tree/run-<target>.log"
}

merge() {
  local t=$1
  shift
  mkdir -p "$corpus/$t"
  "$tree/$t" $(options "$t") -merge=1 "$corpus/$t" "$@"
}

case "${1:-}" in
  build) build ;;
  replay) replay ;;
  run) shift; run "${1:-${TARGET:-}}" ;;
  merge) shift; merge "$@" ;;
  *) echo "usage: $0 build|replay|run [target]|merge target dir..." >&2; exit 2 ;;
esac
