#!/bin/bash
# make test: installs what is missing, builds both trees, runs every test, prints one summary line per tree.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
jobs=$(nproc)
# The scripts run their own builds; the outer make's flags would only add noise.
unset MAKEFLAGS MFLAGS MAKELEVEL
mkdir -p build

step() { echo; echo "== $*"; }
fail() { echo "make test: FAILED at: $*" >&2; exit 1; }

step "set-up"
tools/setup.sh || fail "installing packages"

step "configure and build the Windows tree (build/win)"
cmake -S . -B build/win -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64.cmake" -DCMAKE_BUILD_TYPE=Debug >build/configure-win.log 2>&1 \
  || { mkdir -p build; cat build/configure-win.log; fail "configuring the Windows tree"; }
cmake --build build/win -j "$jobs" || fail "building the Windows tree"

step "configure and build the native tree (build/native, AddressSanitizer and UBSan)"
cmake -S driver -B build/native -DCMAKE_BUILD_TYPE=Debug -DKALVOR_SANITIZE=ON >build/configure-native.log 2>&1 \
  || { cat build/configure-native.log; fail "configuring the native tree"; }
cmake --build build/native -j "$jobs" || fail "building the native tree"

step "native tests"
rm -rf build/native/gtest build/native/Testing/Temporary/LastTestsFailed*.log && mkdir -p build/native/gtest
(cd build/native && ctest -j "$jobs" --output-on-failure --timeout 600)

step "fuzz tree (build/fuzz, clang with libFuzzer): each target over its checked-in corpus"
fuzz_start=$SECONDS
tools/fuzz.sh build || fail "building the fuzz tree"
tools/fuzz.sh replay || fail "replaying the fuzz corpora"
echo "fuzz tree built and replayed in $((SECONDS - fuzz_start)) s"

step "Windows tests under Wine"
KALVOR_TEST_RUN=1 source tools/wine-env.sh
rm -rf build/win/gtest build/win/Testing/Temporary/LastTestsFailed*.log && mkdir -p build/win/gtest
(cd build/win && ctest -j "$jobs" --output-on-failure --timeout 600)
stop_wine_env

step "summary"
if python3 tools/summary.py native build/native windows build/win; then
  exit 0
fi
echo "make test: FAILED: some tests failed" >&2
exit 1
