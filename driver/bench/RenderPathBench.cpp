// Benchmarks of the render path's effects on 8-channel 48 kHz blocks of 512 frames, each against its arithmetic
// lower bound: its operations per frame at the machine's multiply-add rate, measured in the same benchmark
// (timed in alternating batches, the fastest batch of each kept, so a busy machine disturbs both alike).
#include "driver/bench/BenchResults.h"
#include "driver/dsp/DspLimiter.h"
#include "driver/effects/SurroundNetwork.h"
#include "driver/effects/SurroundNetworkTables.h"
#include "driver/effects/tests/StereoRenderPath.h"
#include "driver/kit/Kit.h"
#include "driver/kit/KitFloat4.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <vector>

namespace bench {

namespace {

// Sixteen blocks of 8 channels of noise at about -12 dB, every seventh block 15 dB louder, processed in place
// in turn (about 256 KB, so it stays in the second-level cache): the limiter keeps moving its gain.
struct CSignal
{
    static const int kBlocks = 16;
    CSignal() : data(kBlocks * kChannels, std::vector<float>(kFrames))
    {
        std::mt19937 gen(4210);
        std::uniform_real_distribution<float> noise(-0.25f, 0.25f);
        for (int b = 0; b < kBlocks; ++b) {
            const float scale = b % 7 == 3 ? 6.0f : 1.0f;
            for (int c = 0; c < kChannels; ++c) {
                for (float& x : data[b * kChannels + c])
                    x = scale * noise(gen);
            }
        }
    }
    float* const* Next()
    {
        const int b = m_next++ % kBlocks;
        for (int c = 0; c < kChannels; ++c)
            m_table[c] = data[b * kChannels + c].data();
        return m_table;
    }
    std::vector<std::vector<float>> data;

private:
    int m_next = 0;
    float* m_table[kChannels];
};

WAVEFORMATEXTENSIBLE Format()
{
    WAVEFORMATEXTENSIBLE f = {};
    f.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    f.Format.nChannels = kChannels;
    f.Format.nSamplesPerSec = kRate;
    f.Format.wBitsPerSample = 32;
    f.Format.nBlockAlign = 4 * kChannels;
    f.Format.nAvgBytesPerSec = kRate * f.Format.nBlockAlign;
    f.dwChannelMask = 0x63F;
    f.SubFormat.Data1 = WAVE_FORMAT_PCM;
    return f;
}

template <class F>
double BatchNs(F&& f, int calls)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < calls; ++i)
        f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
}

// The machine's multiply-add rate: 12 independent vectors of 4 accumulators, acc = acc x a + b, in registers
// (enough chains to cover the latency of a multiply and an add): 48 multiply-adds per step.
using kitvec::CFloat4;
using kitvec::Splat4;

const int kPeakSteps = 2048;
const double kPeakMaddsPerCall = 48.0 * kPeakSteps;

float PeakKernel(float a, float b)
{
    const CFloat4 va = Splat4(a), vb = Splat4(b);
    CFloat4 a0 = {0.5f, 0.25f, 0.125f, 1.0f};
    CFloat4 a1 = a0 + 1.0f, a2 = a0 + 2.0f, a3 = a0 + 3.0f, a4 = a0 + 4.0f, a5 = a0 + 5.0f, a6 = a0 + 6.0f;
    CFloat4 a7 = a0 + 7.0f, a8 = a0 + 8.0f, a9 = a0 + 9.0f, a10 = a0 + 10.0f, a11 = a0 + 11.0f;
    for (int s = 0; s < kPeakSteps; ++s) {
        a0 = a0 * va + vb, a1 = a1 * va + vb, a2 = a2 * va + vb, a3 = a3 * va + vb;
        a4 = a4 * va + vb, a5 = a5 * va + vb, a6 = a6 * va + vb, a7 = a7 * va + vb;
        a8 = a8 * va + vb, a9 = a9 * va + vb, a10 = a10 * va + vb, a11 = a11 * va + vb;
    }
    const CFloat4 sum = ((a0 + a1) + (a2 + a3)) + ((a4 + a5) + (a6 + a7)) + ((a8 + a9) + (a10 + a11));
    return sum[0] + sum[1] + sum[2] + sum[3];
}

// The same through the kit's own multiply-add on vectors in the first-level cache (dst += src x c), the rate a
// stage built from kit calls streams at.
struct CKitMadd
{
    std::vector<float> src = std::vector<float>(1024, 0.5f), dst = std::vector<float>(1024, 0.0f);
    double Run()
    {
        for (int r = 0; r < 16; ++r)
            kitAddProductC_32f(src.data(), 1e-3f, dst.data(), 1024);
        benchmark::DoNotOptimize(dst.data());
        return 16.0 * 1024;
    }
};

// Times the stage (one 512-frame block a call) and both multiply-add references in alternating batches and
// reports ns per frame, the lower bound and the ratios as counters.
template <class Stage>
void RunAgainstBound(benchmark::State& state, const char* name, Stage&& stage, double opsPerFrame)
{
    double best = 1e300, bestPeak = 1e300, bestKit = 1e300;
    CKitMadd kit;
    float sink = 0.0f;
    for (auto _ : state) {
        best = std::min(best, BatchNs(stage, 16) / (16.0 * kFrames));
        bestPeak = std::min(bestPeak,
                            BatchNs([&] { sink += PeakKernel(0.999f, sink * 1e-9f); }, 4) / (4.0 * kPeakMaddsPerCall));
        bestKit = std::min(bestKit, BatchNs([&] { kit.Run(); }, 4) / (4.0 * 16 * 1024));
    }
    benchmark::DoNotOptimize(sink);
    const double bound = opsPerFrame * bestPeak;
    const double kitBound = opsPerFrame * bestKit;
    state.counters["ns_per_frame"] = best;
    state.counters["ops_per_frame"] = opsPerFrame;
    state.counters["madd_per_ns"] = 1.0 / bestPeak;
    state.counters["kit_madd_per_ns"] = 1.0 / bestKit;
    state.counters["bound_ns_per_frame"] = bound;
    state.counters["ratio"] = best / bound;
    state.counters["ratio_kit_rate"] = best / kitBound;
    Results()[name].push_back({best, bound, best / bound, best / kitBound, opsPerFrame, 1.0 / bestPeak, 1.0 / bestKit});
}

// Per sample: the peak search (maximum and minimum), the gain multiply and the gain step.
void Limiter(benchmark::State& state)
{
    CDspLimiter limiter;
    limiter.Allocate();
    limiter.SetMode(0);
    limiter.SetMaxGain(2.8183f);
    limiter.SetThreshold(1.0f);
    WAVEFORMATEXTENSIBLE f = Format();
    limiter.SetFormat(&f);
    CSignal signal;
    RunAgainstBound(
        state, "Limiter", [&] { limiter.Process(signal.Next(), kFrames); }, 4.0 * kChannels);
    limiter.Free();
}
BENCHMARK(Limiter)->Iterations(4000);

// The network's multiply-adds per frame at 48 kHz, from its record: damping taps, L' and R', input pairs,
// high-pass sections, feeds, group inputs, group taps, the two sums, the output stages, the output conversion
// (to 16-bit scale and back, each ear), S and the feedback.
double NetworkOps()
{
    const SurroundRecord& r = g_surroundRecords[0];
    const int K = (int)g_surroundDampingTaps[0];
    int at = 4 * (1 + K) + 8 + 5 + 11 + 12;
    double taps = 0;
    for (int i = 0; i < 7; ++i) {
        const int n = (int)r.values[at];
        taps += n;
        at += 1 + n;
    }
    return 4.0 * K + 2 + 8 + 4 * 5 + 11 + 12 + taps + 14 + 30 + 4 + 4 + 16;
}

void SurroundNetwork(benchmark::State& state)
{
    std::unique_ptr<CSurroundNetwork> net(new CSurroundNetwork());
    net->Init();
    net->SetFormat(kRate, kChannels - 1);
    CSignal signal;
    RunAgainstBound(
        state, "SurroundNetwork",
        [&] {
            float* const* block = signal.Next();
            net->Process(block, block, kFrames);
        },
        NetworkOps());
}
BENCHMARK(SurroundNetwork)->Iterations(2000);

// ---- the stereo render engine's buffer path ----

WAVEFORMATEXTENSIBLE Pcm16Format()
{
    WAVEFORMATEXTENSIBLE f = Format();
    f.Format.wBitsPerSample = 16;
    f.Format.nBlockAlign = 2 * kChannels;
    f.Format.nAvgBytesPerSec = kRate * f.Format.nBlockAlign;
    f.Samples.wValidBitsPerSample = 16;
    return f;
}

// The render path fed 512-frame 8-channel 16-bit transfers of the benchmark's noise; each run fills,
// processes, limits and cuts one transfer.
struct CRenderPath
{
    enum Controls
    {
        None,
        Off,
        On
    };
    explicit CRenderPath(Controls controls)
        : format(Pcm16Format()), path(format, controls != None, controls == On, controls == On)
    {
        CSignal signal;
        for (int b = 0; b < CSignal::kBlocks; ++b) {
            float* const* block = signal.Next();
            std::vector<SHORT> pcm(kFrames * kChannels);
            for (int i = 0; i < kFrames; ++i)
                for (int c = 0; c < kChannels; ++c)
                    pcm[i * kChannels + c] = static_cast<SHORT>(std::max(-1.0f, std::min(1.0f, block[c][i])) * 32767);
            source.push_back(pcm);
        }
        transfer.resize(kFrames * kChannels);
    }
    void Run()
    {
        const std::vector<SHORT>& pcm = source[m_next++ % source.size()];
        std::copy(pcm.begin(), pcm.end(), transfer.begin());
        auto* data = reinterpret_cast<PUCHAR>(transfer.data());
        path.Run(data, kFrames);
        benchmark::DoNotOptimize(data);
    }

    WAVEFORMATEXTENSIBLE format;
    dsppath::CStereoRenderPath path;
    std::vector<std::vector<SHORT>> source;
    std::vector<SHORT> transfer;

private:
    size_t m_next = 0;
};

// Per frame, the engine's own work: two conversions (16-bit to float and the planar split, and back) and the
// engine limiter over 8 channels, the cut (one move of a frame).
const double kEngineOps = 2.0 * 2 * kChannels + 4.0 * kChannels + 1;
// A control's block routine around its effect: the offset, two copies in, the fold (2 outputs of up to 5 terms),
// the quiet surround channels of both tables, two limiters and the copy back.
const double kControlOps = kChannels + 2.0 * kChannels + 10 + 2.0 * (kChannels - 2) + 2 * 4.0 * kChannels + kChannels;

// The whole path (or, without controls, the engine's own work) one transfer a call.
void RenderPathStage(benchmark::State& state, const char* name, CRenderPath::Controls controls, double ops)
{
    CRenderPath path(controls);
    RunAgainstBound(
        state, name, [&] { path.Run(); }, ops);
}
BENCHMARK_CAPTURE(RenderPathStage, engine, "RenderEngine", CRenderPath::None, kEngineOps)->Iterations(2000);
BENCHMARK_CAPTURE(RenderPathStage, on, "RenderPathOn", CRenderPath::On, kEngineOps + 2 * kControlOps + NetworkOps())
    ->Iterations(1000);
BENCHMARK_CAPTURE(RenderPathStage, off, "RenderPathOff", CRenderPath::Off, kEngineOps + 2 * kControlOps + NetworkOps())
    ->Iterations(1000);

// One effect control on the benchmark's float blocks. The headphone control's bound counts its block routine
// only: the virtualiser's convolution is measured against FFTW in headphone_bench.
void ControlStage(benchmark::State& state, const char* name, bool surround, double ops)
{
    CRenderPath path(CRenderPath::On);
    CDspEffectControl* control = surround ? static_cast<CDspEffectControl*>(path.path.surround)
                                          : static_cast<CDspEffectControl*>(path.path.headphone);
    CSignal signal;
    WAVEFORMATEXTENSIBLE format = Format();
    RunAgainstBound(
        state, name, [&] { control->Process(&format, const_cast<float**>(signal.Next()), kFrames); }, ops);
}
BENCHMARK_CAPTURE(ControlStage, surround, "SurroundControl", true, kControlOps + NetworkOps())->Iterations(2000);
BENCHMARK_CAPTURE(ControlStage, headphone, "HeadphoneControl", false, kControlOps)->Iterations(1000);

}  // namespace

std::map<std::string, std::vector<StageResult>>& Results()
{
    static std::map<std::string, std::vector<StageResult>> results;
    return results;
}

}  // namespace bench
