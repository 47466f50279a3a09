// Runs the render-path benchmarks and prints, from this one run, the ratios they are judged by: each effect
// against its arithmetic lower bound (its operations per frame at the measured multiply-add rate), and the kit's
// FFT against FFTW's own.
#include "driver/bench/BenchResults.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <xmmintrin.h>

namespace {

// Keeps each benchmark's best time per iteration (ns) and items per second over its repetitions: the machine is
// shared, and the best repetition is the one least disturbed.
class CRecordingReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            const double ns = run.GetAdjustedRealTime();  // the default time unit is ns
            const std::string name = run.run_name.function_name;
            if (!m_ns.count(name) || ns < m_ns[name]) m_ns[name] = ns;
            auto items = run.counters.find("items_per_second");
            if (items != run.counters.end() && items->second > m_itemsPerSecond[name]) {
                m_itemsPerSecond[name] = items->second;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    double Ns(const std::string& name) const { return m_ns.count(name) ? m_ns.at(name) : 0.0; }
    double ItemsPerSecond(const std::string& name) const
    {
        return m_itemsPerSecond.count(name) ? m_itemsPerSecond.at(name) : 0.0;
    }

private:
    std::map<std::string, double> m_ns;
    std::map<std::string, double> m_itemsPerSecond;
};

void PrintEffect(const CRecordingReporter& r, const char* name, double maddPerNs)
{
    const double framesPerSecond = r.ItemsPerSecond(name);
    auto ops = bench::OpsPerFrame().find(name);
    if (framesPerSecond <= 0 || ops == bench::OpsPerFrame().end() || maddPerNs <= 0) return;
    const double nsPerFrame = 1e9 / framesPerSecond;
    const double boundNs = ops->second / maddPerNs;
    printf("%-16s %8.2f ns/frame  %6.0f ops/frame  lower bound %6.2f ns/frame  ratio %5.2fx (target 2x)  "
           "%5.3f%% of one core at 48 kHz\n",
           name, nsPerFrame, ops->second, boundNs, nsPerFrame / boundNs, nsPerFrame * bench::kRate / 1e7);
}

void PrintFft(const CRecordingReporter& r, const char* kit, const char* fftw)
{
    const double k = r.Ns(kit), f = r.Ns(fftw);
    if (k <= 0 || f <= 0) return;
    printf("%-16s %8.1f ns  FFTW %8.1f ns  ratio %5.3fx (target 1.1x)\n", kit, k, f, k / f);
}

}  // namespace

int main(int argc, char** argv)
{
    // Block processing runs with flush-to-zero and rounding to nearest, as the stream engine sets them.
    _mm_setcsr((_mm_getcsr() & ~_MM_ROUND_MASK) | _MM_ROUND_NEAREST | _MM_FLUSH_ZERO_ON);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    CRecordingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    const double maddPerNs = reporter.ItemsPerSecond("MultiplyAdd") / 1e9;
    printf("\nRatios of this run (8 channels, 48 kHz, blocks of %d frames; multiply-add rate %.2f per ns):\n",
           bench::kFrames, maddPerNs);
    PrintEffect(reporter, "Limiter", maddPerNs);
    PrintEffect(reporter, "SurroundNetwork", maddPerNs);
    PrintFft(reporter, "KitFftForward", "FftwForward");
    PrintFft(reporter, "KitFftInverse", "FftwInverse");
    return 0;
}
