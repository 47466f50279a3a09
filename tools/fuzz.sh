#!/bin/bash
# The fuzz tree (build/fuzz, clang with libFuzzer, AddressSanitizer and UBSan).
#   tools/fuzz.sh build            configures and builds it
#   tools/fuzz.sh replay           runs each target once over its checked-in corpus (fuzz/corpus/<target>/)
#   tools/fuzz.sh run [TARGET]     fuzzes every target (or one) for FUZZ_SECONDS each (default 60), side by side
#                                  on the machine's cores; new inputs go to build/fuzz/work/<target>/, crashes to
#                                  build/fuzz/crashes/<target>/; prints executions per second, coverage and crashes
#   tools/fuzz.sh merge TARGET DIR...  minimises DIR... into the target's checked-in corpus (-merge=1)
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
tree=build/fuzz
corpus=fuzz/corpus
jobs=${FUZZ_JOBS:-$(nproc)}

fail() { echo "fuzz: FAILED: $*" >&2; exit 1; }

build() {
  mkdir -p build
  CC=clang CXX=clang++ cmake -S fuzz -B "$tree" >build/configure-fuzz.log 2>&1 \
    || { cat build/configure-fuzz.log; fail "configuring the fuzz tree"; }
  cmake --build "$tree" -j "$jobs" || fail "building the fuzz tree"
}

targets() {
  if [ -n "${1:-}" ]; then
    grep -qx "$1" "$tree/fuzz-targets.txt" || fail "no fuzz target named $1 (see $tree/fuzz-targets.txt)"
    echo "$1"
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

run() {
  local seconds=${FUZZ_SECONDS:-60} list
  list=$(targets "${1:-}")
  echo "fuzzing $(echo "$list" | wc -w) target(s) for ${seconds}s each, $jobs at a time"
  export -f run_one options
  export tree corpus
  echo "$list" | xargs -P "$jobs" -I{} bash -c 'run_one {} '"$seconds"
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
