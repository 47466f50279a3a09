#!/bin/bash
# make bench: builds the native tree optimised as the driver ships (-O2, no sanitizers) in build/bench and runs
# the render-path and headphone benchmarks, each 5 times; prints each ratio (minimum of the repetitions, with their
# spread) at the end. Not part of make test.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
unset MAKEFLAGS MFLAGS MAKELEVEL
jobs=$(nproc)
[ "$jobs" -gt 8 ] && jobs=8

echo "== configure and build the benchmark tree (build/bench, -O2)"
cmake -S driver -B build/bench -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE="-O2 -DNDEBUG" \
  -DKALVOR_SANITIZE=OFF -DKALVOR_BENCH=ON >build/configure-bench.log 2>&1 \
  || { cat build/configure-bench.log; echo "make bench: FAILED at: configuring" >&2; exit 1; }
cmake --build build/bench -j "$jobs" --target render_bench headphone_bench asio_bench || { echo "make bench: FAILED at: building" >&2; exit 1; }

echo "== run"
build/bench/bench/render_bench "$@"
echo "== headphone virtualiser"
build/bench/bench/headphone_bench "$@"
echo "== ASIO engine callback"
build/bench/bench/asio_bench
