#!/bin/bash
# make demo-driver: builds the native tree and runs the driver on the simulated headset with k4210tool: the
# list of its filters, a tone played to it (what its OUT endpoint received), an 8-channel tone rendered with
# surround on the effects headset, and its microphone captured, all in build/demo/. make demo runs this too.
set -uo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
unset MAKEFLAGS MFLAGS MAKELEVEL
jobs=$(nproc)

step() { echo; echo "== $*"; }
fail() { echo "make demo-driver: FAILED at: $*" >&2; exit 1; }

step "build the native tree (build/native)"
mkdir -p build build/demo
cmake -S driver -B build/native -DCMAKE_BUILD_TYPE=Debug -DKALVOR_SANITIZE=ON >build/configure-native.log 2>&1 \
  || { cat build/configure-native.log; fail "configuring the native tree"; }
cmake --build build/native -j "$jobs" --target k4210tool >build/demo-driver-build.log 2>&1 \
  || { tail -40 build/demo-driver-build.log; fail "building k4210tool"; }
tool="$root/build/native/tools/k4210tool"

step "the device's filters (build/demo/driver-list.txt)"
"$tool" list >build/demo/driver-list.txt || fail "k4210tool list"
grep -E '^(interface|filter) ' build/demo/driver-list.txt

step "a 2 s tone played in real time (build/demo/driver-tone.wav -> build/demo/driver-played.wav)"
# 440 Hz left, 660 Hz right, 48 kHz 16-bit stereo: the headset's own format (the tool converts nothing).
python3 - build/demo/driver-tone.wav <<'PY' || fail "writing the tone"
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(2); out.setsampwidth(2); out.setframerate(48000)
    out.writeframes(b"".join(struct.pack("<hh", int(12000 * math.sin(2 * math.pi * 440 * i / 48000)),
                                         int(12000 * math.sin(2 * math.pi * 660 * i / 48000))) for i in range(96000)))
PY
"$tool" play build/demo/driver-tone.wav --device-out build/demo/driver-played.wav || fail "k4210tool play"

step "a 2 s 8-channel tone rendered with surround on the effects headset (build/demo/driver-surround.wav)"
# A tone of its own on each of the eight channels; the driver folds the stream to the headset's stereo.
python3 - build/demo/driver-tone8.wav <<'PY' || fail "writing the 8-channel tone"
import math, struct, sys, wave
with wave.open(sys.argv[1], "wb") as out:
    out.setnchannels(8); out.setsampwidth(2); out.setframerate(48000)
    out.writeframes(b"".join(struct.pack("<8h", *[int(4000 * math.sin(2 * math.pi * (220 + 110 * c) * i / 48000))
                                                  for c in range(8)]) for i in range(96000)))
PY
"$tool" play build/demo/driver-tone8.wav --device velmaro-fx --switch surround:on@0 \
  --device-out build/demo/driver-surround.wav || fail "k4210tool play with surround"

step "the microphone captured for 2 s (build/demo/driver-captured.wav)"
"$tool" capture build/demo/driver-captured.wav --seconds 2 || fail "k4210tool capture"

step "summary"
echo "make demo-driver: in build/demo/:"
ls -l build/demo/driver-* | awk '{print "  " $NF " (" $5 " bytes)"}'
