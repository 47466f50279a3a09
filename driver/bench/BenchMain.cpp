// Runs the render-path benchmarks and prints the ratios of this one run: each effect against its arithmetic lower
// bound, and the kit's FFT against FFTW's own. Ratios, not pass/fail.
#include "driver/bench/BenchResults.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <xmmintrin.h>

int main(int argc, char** argv)
{
    // Block processing runs with flush-to-zero and rounding to nearest, as the stream engine sets them.
    _mm_setcsr((_mm_getcsr() & ~_MM_ROUND_MASK) | _MM_ROUND_NEAREST | _MM_FLUSH_ZERO_ON);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printf("\nRatios of this run (8 channels, 48 kHz, blocks of %d frames):\n", bench::kFrames);
    for (const auto& entry : bench::Results()) {
        const bench::StageResult& r = entry.second;
        if (r.ops > 0) {
            printf("%-16s %7.2f ns/frame (%.3f%% of a core at 48 kHz); %3.0f ops/frame at %.1f multiply-adds/ns: "
                   "bound %5.2f ns/frame, ratio %5.2fx (target 2x); at the kit's streaming %.1f/ns: %4.2fx\n",
                   entry.first.c_str(), r.ns, r.ns * bench::kRate / 1e7, r.ops, r.maddPerNs, r.bound, r.ratio,
                   r.kitMaddPerNs, r.ratioKit);
        } else {
            printf("%-16s kit %7.1f ns, FFTW %7.1f ns: ratio %5.3fx (target 1.1x)\n", entry.first.c_str(), r.ns,
                   r.bound, r.ratio);
        }
    }
    return 0;
}
