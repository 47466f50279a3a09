// Runs the render-path benchmarks, each kRepetitions times, and prints their ratios: each effect against its
// arithmetic lower bound, and the kit's FFT against FFTW's own. Each figure is the minimum over the repetitions;
// beside each ratio the smallest and largest of the repetitions' own ratios. Ratios, not pass/fail.
#include "driver/bench/BenchResults.h"

#include <xmmintrin.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>

namespace {

struct CKept
{
    bench::StageResult best;  // smallest times, largest rates
    bench::Spread ratio, ratioKit;
};

CKept Keep(const std::vector<bench::StageResult>& runs)
{
    CKept k = {runs[0], {}, {}};
    std::vector<double> ns, bound, kitBound;
    for (const bench::StageResult& r : runs) {
        k.best.ns = std::min(k.best.ns, r.ns);
        k.best.bound = std::min(k.best.bound, r.bound);
        k.best.maddPerNs = std::max(k.best.maddPerNs, r.maddPerNs);
        k.best.kitMaddPerNs = std::max(k.best.kitMaddPerNs, r.kitMaddPerNs);
        ns.push_back(r.ns);
        bound.push_back(r.bound);
        kitBound.push_back(r.ops > 0 ? r.ops / r.kitMaddPerNs : 0.0);
    }
    k.best.ratio = k.best.ns / k.best.bound;
    k.best.ratioKit = k.best.ops > 0 ? k.best.ns / (k.best.ops / k.best.kitMaddPerNs) : 0.0;
    k.ratio = bench::RatioSpread(ns, bound);
    k.ratioKit = bench::RatioSpread(ns, kitBound);
    return k;
}

}  // namespace

int main(int argc, char** argv)
{
    // Block processing runs with flush-to-zero and rounding to nearest, as the stream engine sets them.
    _mm_setcsr((_mm_getcsr() & ~_MM_ROUND_MASK) | _MM_ROUND_NEAREST | _MM_FLUSH_ZERO_ON);
    std::vector<char*> args = bench::WithRepetitions(&argc, argv);
    benchmark::Initialize(&argc, args.data());
    if (benchmark::ReportUnrecognizedArguments(argc, args.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    printf("\nRatios (8 channels, 48 kHz, blocks of %d frames), minimum of the repetitions; in brackets the "
           "repetitions' smallest and largest ratio:\n",
           bench::kFrames);
    for (const auto& entry : bench::Results()) {
        if (entry.second.empty())
            continue;
        const CKept k = Keep(entry.second);
        const bench::StageResult& r = k.best;
        if (r.ops > 0) {
            printf("%-16s %7.2f ns/frame (%.3f%% of a core at 48 kHz, %.0fx real time); %3.0f ops/frame at %.1f "
                   "multiply-adds/ns: "
                   "bound %5.2f ns/frame, ratio %5.2fx [%.2f-%.2f, %d runs] (target 2x); at the kit's streaming "
                   "%.1f/ns: %4.2fx [%.2f-%.2f]\n",
                   entry.first.c_str(), r.ns, r.ns * bench::kRate / 1e7, 1e9 / (r.ns * bench::kRate), r.ops,
                   r.maddPerNs, r.bound, r.ratio, k.ratio.least, k.ratio.most, k.ratio.runs, r.kitMaddPerNs, r.ratioKit,
                   k.ratioKit.least, k.ratioKit.most);
        } else {
            printf("%-16s kit %7.1f ns, FFTW %7.1f ns: ratio %5.3fx [%.3f-%.3f, %d runs] (target 1.1x)\n",
                   entry.first.c_str(), r.ns, r.bound, r.ratio, k.ratio.least, k.ratio.most, k.ratio.runs);
        }
    }
    return 0;
}
