// Benchmarks of the render path's effects on 8-channel 48 kHz blocks of 512 frames, and the machine's
// multiply-add rate through the kit, which sets their arithmetic lower bound.
#include "driver/bench/BenchResults.h"

#include "driver/effects/DspLimiter.h"
#include "driver/effects/SurroundNetwork.h"
#include "driver/effects/SurroundNetworkTables.h"
#include "driver/kit/Kit.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

namespace bench {

std::map<std::string, double>& OpsPerFrame()
{
    static std::map<std::string, double> ops;
    return ops;
}

namespace {

// Sixteen blocks of 8 channels of noise at about -12 dB, every seventh block 15 dB louder, processed in place
// in turn (about 256 KB, so it stays in the second-level cache): the limiter keeps moving its gain, and no
// refill sits inside the timed loop.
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
                for (float& x : data[b * kChannels + c]) x = scale * noise(gen);
            }
        }
    }
    float* const* Next()
    {
        const int b = m_next++ % kBlocks;
        for (int c = 0; c < kChannels; ++c) m_table[c] = data[b * kChannels + c].data();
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

// dst += src x c over vectors that stay in the first-level cache: the kit's multiply-add rate.
void MultiplyAdd(benchmark::State& state)
{
    const int n = 1024;
    std::vector<float> src(n, 0.5f), dst(n, 0.0f);
    for (auto _ : state) {
        for (int r = 0; r < 16; ++r) kitAddProductC_32f(src.data(), 1e-3f, dst.data(), n);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * 16 * n);
}
BENCHMARK(MultiplyAdd);

// Per sample: the peak search (maximum and minimum), the gain multiply and the gain step.
void Limiter(benchmark::State& state)
{
    OpsPerFrame()["Limiter"] = 4.0 * kChannels;
    CDspLimiter limiter;
    limiter.Allocate();
    limiter.SetMode(0);
    limiter.SetMaxGain(2.8183f);
    limiter.SetThreshold(1.0f);
    WAVEFORMATEXTENSIBLE f = Format();
    limiter.SetFormat(&f);
    CSignal signal;
    for (auto _ : state) {
        limiter.Process(signal.Next(), kFrames);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
    limiter.Free();
}
BENCHMARK(Limiter);

// The network's multiply-adds per frame at 48 kHz, from its record: damping taps, L' and R', input pairs,
// high-pass sections, feeds, group inputs, group taps, the two sums, the output stages, S and the feedback.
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
    return 4.0 * K + 2 + 8 + 4 * 5 + 11 + 12 + taps + 14 + 30 + 4 + 16;
}

void SurroundNetwork(benchmark::State& state)
{
    OpsPerFrame()["SurroundNetwork"] = NetworkOps();
    std::unique_ptr<CSurroundNetwork> net(new CSurroundNetwork());
    net->Init();
    net->SetFormat(kRate, kChannels - 1);
    CSignal signal;
    for (auto _ : state) {
        float* const* block = signal.Next();
        net->Process(block, block, kFrames);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(SurroundNetwork);

}  // namespace
}  // namespace bench
