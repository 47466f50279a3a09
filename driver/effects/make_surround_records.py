#!/usr/bin/env python3
"""Generates SurroundNetworkTables.cpp: the parameter records of CSurroundNetwork, one per sample-rate class.

Fixed by the network's design: delay-line lengths, damping and filter-group tap counts, the input-pair gains,
the sum/difference weights and the signs. Designed here, from a fixed seed:
  - feedback: a random orthogonal 4x4 matrix scaled to a loop gain below 1 (a decay of about 0.45 s to -60 dB),
    behind damping taps that sum to 1 (a gentle low-pass in the loop), so the network is stable;
  - high-pass: a second-order Butterworth section at 100 Hz on the four inputs into the network;
  - filter groups: short sequences of decaying reflections with random signs, on every second frame;
  - output stage: direct paths per ear with a slight low-pass on the early-reflection sum, centre at -3 dB,
    sides and backs lower and slightly smeared, so a 5.1 or 7.1 mix folds into a natural stereo room.
Run from this folder: python3 make_surround_records.py (writes SurroundNetworkTables.cpp next to it).
"""
import math
import random

SEED = 4210
OUTPUT = "SurroundNetworkTables.cpp"

# rate code: (rate, damping taps K, delay-line lengths, filter-group tap counts)
RECORDS = [
    (0, 48000, 2, [599, 871, 778, 1032], [16, 16, 16, 20, 20, 18, 18]),
    (1, 44100, 2, [550, 800, 715, 948], [15, 15, 15, 19, 19, 17, 17]),
    (2, 32000, 3, [399, 580, 518, 687], [10, 10, 10, 13, 13, 12, 12]),
    (16, 96000, 4, [1199, 1743, 1557, 2064], [34, 34, 34, 42, 42, 38, 38]),
    (17, 88200, 4, [1102, 1602, 1430, 1897], [32, 32, 32, 40, 40, 36, 36]),
]
INPUT_PAIRS = [-0.551703, 0.618946, 0.551703, 0.618946, 0.565152, 0.329646, 0.565152, 0.329646]
WEIGHTS = [0.5, 0.5, 0.5, -0.5] * 3
SIGNS_LEFT = [1] * 7
SIGNS_RIGHT = [1, 1, -1, 1, -1, 1, -1]
DECAY_SECONDS = 0.45   # time to -60 dB of the feedback loop
HIGH_PASS_HZ = 100.0
REFLECTION_MS = 0.7    # time constant of the filter groups' decay


def orthogonal(rng, n):
    """Gram-Schmidt on a Gaussian matrix: a random orthogonal matrix."""
    rows = []
    while len(rows) < n:
        v = [rng.gauss(0.0, 1.0) for _ in range(n)]
        for r in rows:
            dot = sum(a * b for a, b in zip(v, r))
            v = [a - dot * b for a, b in zip(v, r)]
        norm = math.sqrt(sum(a * a for a in v))
        if norm > 1e-6:
            rows.append([a / norm for a in v])
    return rows


def damping(k):
    """K taps summing to 1, falling off: a short low-pass inside the loop."""
    raw = [1.0 / (j + 1.5) for j in range(k)]
    total = sum(raw)
    return [r / total for r in raw]


def high_pass(rate):
    """Butterworth high-pass biquad, in the network's form y = 2 (b0 x + b1 x1 + b2 x2 + a1 y1 + a2 y2)."""
    w = math.tan(math.pi * HIGH_PASS_HZ / rate)
    q = 1.0 / math.sqrt(2.0)
    norm = 1.0 / (1.0 + w / q + w * w)
    b0 = norm
    b1 = -2.0 * norm
    b2 = norm
    a1 = 2.0 * (w * w - 1.0) * norm
    a2 = (1.0 - w / q + w * w) * norm
    return [b0 / 2, b1 / 2, b2 / 2, -a1 / 2, -a2 / 2]


def reflections(rng, n, rate, level):
    """n taps on every second frame, decaying, random signs, scaled to a sum of magnitudes of level."""
    tau = REFLECTION_MS * 1e-3 * rate / 2.0  # in taps
    taps = [rng.choice((-1.0, 1.0)) * rng.uniform(0.5, 1.0) * math.exp(-k / tau) for k in range(n)]
    total = sum(abs(t) for t in taps)
    return [t * level / total for t in taps]


def record(rng, code, rate, k, lengths, counts):
    mean = sum(lengths) / 4.0 + k
    loop_gain = 10.0 ** (-3.0 * mean / (DECAY_SECONDS * rate))
    matrix = [[loop_gain * v for v in row] for row in orthogonal(rng, 4)]
    groups = []
    levels = [0.30, 0.35, 0.30, 0.30, 0.25, 0.30, 0.25]
    for i, n in enumerate(counts):
        groups.append([n] + reflections(rng, n, rate, levels[i]))
    rows = []
    for line in range(4):
        rows.append(("delay line %d: length, damping taps" % (line + 1), [lengths[line]] + damping(k)))
    rows.append(("input pairs: gR, gBR, gL, gBL, gSL, gC3, gSR, gC4", INPUT_PAIRS))
    rows.append(("high-pass: b0, b1, b2, a1, a2", high_pass(rate)))
    # fC, fL, f4, fR, f1, fSL, fSR, fBL, f2, fBR, f3: the direct channels and the reverberation into them
    rows.append(("feeds: fC, fL, f4, fR, f1, fSL, fSR, fBL, f2, fBR, f3",
                 [0.70, 1.0, 0.22, 1.0, 0.22, 0.80, 0.80, 0.80, 0.25, 0.80, 0.25]))
    rows.append(("sum/difference weights", WEIGHTS))
    for i, g in enumerate(groups):
        rows.append(("filter group %d: tap count, taps" % (i + 1), g))
    rows.append(("signs: left 1..7, right 1..7", SIGNS_LEFT + SIGNS_RIGHT))
    rows.append(("left output: sum, centre, front, side, back (3 taps each)",
                 [0.60, 0.25, 0.05, 0.50, 0.0, 0.0, 0.82, 0.0, 0.0, 0.45, 0.15, 0.0, 0.38, 0.15, 0.05]))
    rows.append(("right output: sum, centre, front, side, back (3 taps each)",
                 [0.60, 0.25, 0.05, 0.50, 0.0, 0.0, 0.82, 0.0, 0.0, 0.45, 0.15, 0.0, 0.38, 0.15, 0.05]))
    for line in range(4):
        rows.append(("feedback row %d: M1..M4, write distance" % (line + 1), matrix[line] + [lengths[line] + k]))
    return rows


def literal(v):
    if float(v).is_integer():
        return "%d.0f" % v
    return "%.9gf" % v


def main():
    rng = random.Random(SEED)
    out = ["// Generated by make_surround_records.py (seed %d); do not edit by hand." % SEED,
           "// The parameter records of CSurroundNetwork, one group of the record a line.",
           '#include "driver/effects/SurroundNetworkTables.h"', "", "namespace {", ""]
    names = {}
    for code, rate, k, lengths, counts in RECORDS:
        name = "kRecord%d" % rate
        names[code] = name
        out.append("// %d Hz: %d damping taps a line." % (rate, k))
        out.append("const float %s[] = {" % name)
        for comment, values in record(rng, code, rate, k, lengths, counts):
            out.append("    " + ", ".join(literal(v) for v in values) + ",  // " + comment)
        out.append("};")
        out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("const SurroundRecord g_surroundRecords[kSurroundRateCodes] = {")
    for code in range(18):
        if code in names:
            out.append("    {%s, sizeof(%s) / sizeof(float)},  // %d" % (names[code], names[code], code))
        else:
            out.append("    {nullptr, 0},  // %d" % code)
    out.append("};")
    open(OUTPUT, "w").write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
