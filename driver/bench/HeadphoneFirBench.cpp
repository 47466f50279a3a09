// Headphone virtualiser benchmarks: HeadphoneFir on 8-channel input per second of 44.1 kHz audio against the same
// convolution as direct time-domain FIRs, as an FFT convolution written directly on FFTW, and in zita-convolver;
// and the whole AudioApp at 48 kHz against real time. Each runs kRepetitions times; prints the fastest repetition's
// ns per frame and the ratios with their spread over the repetitions.
#include "driver/bench/BenchResults.h"
#include "driver/effects/AudioApp.h"
#include "driver/effects/headphonefir.h"
#include "driver/kit/Kit.h"
#include "driver/kit/KitFloat4.h"

#include <fftw3.h>
#include <sched.h>
#include <xmmintrin.h>

#include <benchmark/benchmark.h>
#include <zita-convolver.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using kitvec::CFloat4;
using kitvec::Load4Aligned;
using kitvec::Store4Aligned;

const int N = HeadphoneFir::HEADPHONEFIR_N;
const int kBlocks = (44100 + N - 1) / N;  // one second at 44.1 kHz, in whole blocks
const int kFrames = kBlocks * N;
const int kInputs = 8;
const int kSources = 5;

// The rooms benchmarked: the control's default (room value 1: room code 2, angle code 39, a 3072-tap tail) and
// the longest tail (room code 3, angle code 40, 7168 taps).
struct Room
{
    int code;
    int angle;
};
const Room kRooms[] = {{2, 39}, {3, 40}};

// A column of ns per frame: an inverted rate of frames per 10^-9 of the run, so the shown "s" are nanoseconds.
void Record(benchmark::State& state, int frames)
{
    state.counters["ns/frame"] = benchmark::Counter((double)state.iterations() * frames * 1e-9,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

const int kAppRate = 48000;

// One second of 8-channel input, at 44.1 kHz (whole blocks) or 48 kHz.
const std::vector<std::vector<float>>& Input()
{
    static std::vector<std::vector<float>> input = [] {
        std::mt19937 rng(1234);
        std::uniform_real_distribution<float> u(-0.5f, 0.5f);
        std::vector<std::vector<float>> s(kInputs, std::vector<float>(std::max(kFrames, kAppRate)));
        for (auto& c : s) {
            for (float& v : c)
                v = u(rng);
        }
        return s;
    }();
    return input;
}

struct Responses
{
    const float* head;  // 10 x 1024
    const float* tail;  // left then right, tailLength each
    int tailLength;
};

Responses ResponsesOf(const Room& room)
{
    int head = 0, tail = 0, length = 0;
    HeadphoneFir::ChooseTables(room.code, room.angle, &head, &tail, &length);
    return {g_headphoneHeadSets[head], g_headphoneTails + headphone::TailOffset(tail), length};
}

// The engine's input stage (the side fold and the LFE), shared by every reference.
void Sources(float* const* in, float (*src)[N])
{
    for (int i = 0; i < N; ++i) {
        src[0][i] = in[0][i] + in[3][i];
        src[1][i] = in[1][i] + in[3][i];
        src[2][i] = in[2][i];
        src[3][i] = 0.95f * in[4][i] + 0.312f * in[5][i] + in[6][i];
        src[4][i] = 0.312f * in[4][i] + 0.95f * in[5][i] + in[7][i];
    }
}

// The block's 8 input channels, copied because the engine folds the side pair in place.
struct BlockInput
{
    alignas(32) float data[kInputs][N];
    float* table[kInputs];
    BlockInput()
    {
        for (int c = 0; c < kInputs; ++c)
            table[c] = data[c];
    }
    void Load(int block)
    {
        for (int c = 0; c < kInputs; ++c)
            std::copy_n(&Input()[c][block * N], N, data[c]);
    }
};

// ---- HeadphoneFir ----------------------------------------------------------------------------------------------

void BM_HeadphoneFir(benchmark::State& state)
{
    const Room room = kRooms[state.range(0)];
    auto fir = std::make_unique<HeadphoneFir>();
    fir->LoadRoom(room.code, room.angle);
    BlockInput in;
    alignas(32) float out[2][N];
    float* outputs[2] = {out[0], out[1]};
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            in.Load(b);
            fir->Process(outputs, 2, in.table, kInputs, N);
        }
        benchmark::DoNotOptimize(out[0][0]);
    }
    Record(state, kFrames);
}

// ---- Direct time-domain FIR (the kit's FIR) ---------------------------------------------------------------------

void BM_DirectFir(benchmark::State& state)
{
    const Room room = kRooms[state.range(0)];
    const Responses r = ResponsesOf(room);
    std::vector<KitFIRState_32f*> states(12);
    std::vector<std::vector<Kit8u>> memory(12);
    for (int k = 0; k < 12; ++k) {
        const int taps = k < 10 ? headphone::kHeadTaps : r.tailLength;
        int bytes = 0;
        kitFIRGetStateSize_32f(taps, &bytes);
        memory[k].resize(bytes);
        kitFIRInit_32f(&states[k], k < 10 ? r.head + k * headphone::kHeadTaps : r.tail + (k - 10) * r.tailLength, taps,
                       nullptr, memory[k].data());
    }
    BlockInput in;
    alignas(32) float src[kSources][N];
    alignas(32) float sum[N], part[N], ears[2][N];
    std::vector<float> delayed(1024 + N, 0.0f);  // the sum, 1024 frames late
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            in.Load(b);
            Sources(in.table, src);
            kitZero_32f(ears[0], N);
            kitZero_32f(ears[1], N);
            kitCopy_32f(src[0], sum, N);
            for (int s = 0; s < kSources; ++s) {
                if (s > 0)
                    kitAdd_32f_I(src[s], sum, N);
                for (int e = 0; e < 2; ++e) {
                    kitFIR_32f(src[s], part, N, states[2 * s + e]);
                    kitAdd_32f_I(part, ears[e], N);
                }
            }
            kitCopy_32f(sum, delayed.data() + 1024, N);
            for (int e = 0; e < 2; ++e) {
                kitFIR_32f(delayed.data(), part, N, states[10 + e]);
                kitAdd_32f_I(part, ears[e], N);
            }
            std::copy(delayed.begin() + N, delayed.end(), delayed.begin());
        }
        benchmark::DoNotOptimize(ears[0][0]);
    }
    Record(state, kFrames);
}

// ---- The same overlap-save partitioned convolution written directly on FFTW --------------------------------------

// FFTW's own real transforms (half-complex bins, split into real and imaginary parts for the products), the same
// partitions and rings as the engine, and the same pair-by-pair products over both ears.
class CFftwConvolver
{
public:
    static const int kBins = N + 1;            // 0 .. N, real and imaginary apart
    static const int kStride = N + 8;          // 16-byte aligned spectra
    static const int kSpectrum = 2 * kStride;  // real part, then imaginary part
    static const int kMaxTail = headphone::kMaxTailLength / N;
    static const int kMaxPairs = 10 + kMaxTail;

    explicit CFftwConvolver(const Responses& r) : m_tailParts(r.tailLength / N)
    {
        m_real = fftwf_alloc_real(2 * N);
        m_bins = fftwf_alloc_complex(kBins);
        m_forward = fftwf_plan_dft_r2c_1d(2 * N, m_real, m_bins, FFTW_MEASURE);
        m_inverse = fftwf_plan_dft_c2r_1d(2 * N, m_bins, m_real, FFTW_MEASURE);
        m_store = fftwf_alloc_real((size_t)(20 + 2 * m_tailParts + 10 + kMaxTail) * kSpectrum);
        std::fill_n(m_store, (size_t)(20 + 2 * m_tailParts + 10 + kMaxTail) * kSpectrum, 0.0f);
        m_head = m_store;
        m_tail = m_head + 20 * kSpectrum;
        m_in = m_tail + 2 * m_tailParts * kSpectrum;
        m_tailIn = m_in + 10 * kSpectrum;
        m_history.assign(kSources * N, 0.0f);
        for (int k = 0; k < 10; ++k) {
            for (int j = 0; j < 2; ++j)
                Transform(r.head + k * 1024 + j * N, Head(k, j));
        }
        for (int e = 0; e < 2; ++e) {
            for (int l = 0; l < m_tailParts; ++l)
                Transform(r.tail + e * r.tailLength + l * N, Tail(e, l));
        }
    }
    ~CFftwConvolver()
    {
        fftwf_destroy_plan(m_forward);
        fftwf_destroy_plan(m_inverse);
        fftwf_free(m_real);
        fftwf_free(m_bins);
        fftwf_free(m_store);
    }

    void Process(float (*src)[N], float* left, float* right)
    {
        float* tailSlot = m_tailIn + m_tailIndex * kSpectrum;
        std::copy_n(In(0, m_headIndex), kSpectrum, tailSlot);
        for (int s = 1; s < kSources; ++s) {
            const float* x = In(s, m_headIndex);
            for (int k = 0; k < kSpectrum; ++k)
                tailSlot[k] += x[k];
        }
        for (int s = 0; s < kSources; ++s) {
            std::copy_n(&m_history[s * N], N, m_real);
            std::copy_n(src[s], N, m_real + N);
            std::copy_n(src[s], N, &m_history[s * N]);
            fftwf_execute(m_forward);
            SplitBins(In(s, m_headIndex));
        }
        const float* aLeft[kMaxPairs];
        const float* aRight[kMaxPairs];
        const float* b[kMaxPairs];
        int pairs = 0;
        for (int j = 0; j < 2; ++j) {
            for (int s = 0; s < kSources; ++s, ++pairs) {
                b[pairs] = In(s, (m_headIndex + j) % 2);
                aLeft[pairs] = Head(2 * s, j);
                aRight[pairs] = Head(2 * s + 1, j);
            }
        }
        for (int l = 0; l < m_tailParts; ++l, ++pairs) {
            b[pairs] = m_tailIn + ((m_tailIndex + l) % kMaxTail) * kSpectrum;
            aLeft[pairs] = Tail(0, l);
            aRight[pairs] = Tail(1, l);
        }
        alignas(16) float acc[2][kSpectrum];
        for (int p = 0; p < pairs; ++p) {
            const float *xr = b[p], *xi = b[p] + kStride;
            const float *lr = aLeft[p], *li = lr + kStride, *rr = aRight[p], *ri = rr + kStride;
            for (int k = 0; k < kStride; k += 4) {
                const CFloat4 br = Load4Aligned(xr + k), bi = Load4Aligned(xi + k);
                const CFloat4 ar = Load4Aligned(lr + k), ai = Load4Aligned(li + k);
                const CFloat4 cr = Load4Aligned(rr + k), ci = Load4Aligned(ri + k);
                CFloat4 v = ar * br - ai * bi;
                Store4Aligned(acc[0] + k, p == 0 ? v : Load4Aligned(acc[0] + k) + v);
                v = ar * bi + ai * br;
                Store4Aligned(acc[0] + kStride + k, p == 0 ? v : Load4Aligned(acc[0] + kStride + k) + v);
                v = cr * br - ci * bi;
                Store4Aligned(acc[1] + k, p == 0 ? v : Load4Aligned(acc[1] + k) + v);
                v = cr * bi + ci * br;
                Store4Aligned(acc[1] + kStride + k, p == 0 ? v : Load4Aligned(acc[1] + kStride + k) + v);
            }
        }
        float* outs[2] = {left, right};
        const float scale = 2.0f / (2 * N);
        for (int e = 0; e < 2; ++e) {
            for (int k = 0; k < kBins; ++k) {
                m_bins[k][0] = acc[e][k];
                m_bins[k][1] = acc[e][kStride + k];
            }
            fftwf_execute(m_inverse);
            for (int i = 0; i < N; ++i)
                outs[e][i] = m_real[N + i] * scale;
        }
        m_headIndex = (m_headIndex + 1) % 2;
        m_tailIndex = (m_tailIndex + kMaxTail - 1) % kMaxTail;
    }

private:
    float* Head(int response, int partition) const { return m_head + (response * 2 + partition) * kSpectrum; }
    float* Tail(int ear, int partition) const { return m_tail + (ear * m_tailParts + partition) * kSpectrum; }
    float* In(int source, int slot) const { return m_in + (source * 2 + slot) * kSpectrum; }
    void Transform(const float* taps, float* out)
    {
        std::copy_n(taps, N, m_real);
        std::fill_n(m_real + N, N, 0.0f);
        fftwf_execute(m_forward);
        SplitBins(out);
    }
    void SplitBins(float* out)
    {
        for (int k = 0; k < kBins; ++k) {
            out[k] = m_bins[k][0];
            out[kStride + k] = m_bins[k][1];
        }
    }

    int m_tailParts;
    float* m_real;
    fftwf_complex* m_bins;
    fftwf_plan m_forward;
    fftwf_plan m_inverse;
    float* m_store;
    float* m_head;
    float* m_tail;
    float* m_in;
    float* m_tailIn;
    std::vector<float> m_history;
    int m_headIndex = 0;
    int m_tailIndex = 0;
};

void BM_FftwDirect(benchmark::State& state)
{
    const Room room = kRooms[state.range(0)];
    auto conv = std::make_unique<CFftwConvolver>(ResponsesOf(room));
    BlockInput in;
    alignas(32) float src[kSources][N];
    alignas(32) float out[2][N];
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            in.Load(b);
            Sources(in.table, src);
            conv->Process(src, out[0], out[1]);
        }
        benchmark::DoNotOptimize(out[0][0]);
    }
    Record(state, kFrames);
}

// ---- zita-convolver ----------------------------------------------------------------------------------------------
// Five loudspeaker inputs with their head responses and a sixth input, the sum of the loudspeakers, with each ear's
// tail placed 1024 frames late; one partition size (512, the quantum), so it all runs in the calling thread.

void BM_Zita(benchmark::State& state)
{
    const Room room = kRooms[state.range(0)];
    const Responses r = ResponsesOf(room);
    auto conv = std::make_unique<Convproc>();
    conv->set_options(Convproc::OPT_FFTW_MEASURE | Convproc::OPT_VECTOR_MODE);
    if (conv->configure(kSources + 1, 2, 1024 + r.tailLength, N, N, N, 0.0f) != 0) {
        state.SkipWithError("zita-convolver: configure failed");
        return;
    }
    for (int s = 0; s < kSources; ++s) {
        for (int e = 0; e < 2; ++e) {
            conv->impdata_create(s, e, 1, const_cast<float*>(r.head + (2 * s + e) * 1024), 0, 1024);
        }
    }
    for (int e = 0; e < 2; ++e) {
        conv->impdata_create(kSources, e, 1, const_cast<float*>(r.tail + e * r.tailLength), 1024, 1024 + r.tailLength);
    }
    if (conv->start_process(0, SCHED_OTHER) != 0) {
        state.SkipWithError("zita-convolver: start_process failed");
        return;
    }
    BlockInput in;
    alignas(32) float src[kSources][N];
    for (auto _ : state) {
        for (int b = 0; b < kBlocks; ++b) {
            in.Load(b);
            Sources(in.table, src);
            float* sum = conv->inpdata(kSources);
            std::copy_n(src[0], N, sum);
            for (int s = 0; s < kSources; ++s) {
                std::copy_n(src[s], N, conv->inpdata(s));
                if (s > 0)
                    kitAdd_32f_I(src[s], sum, N);
            }
            conv->process(true);
            benchmark::DoNotOptimize(conv->outdata(0)[0]);
        }
    }
    conv->stop_process();
    while (!conv->check_stop()) {
        sched_yield();
    }
    conv->cleanup();
    Record(state, kFrames);
}

// ---- The whole AudioApp at 48 kHz ------------------------------------------------------------------------------

void BM_AudioApp48k(benchmark::State& state)
{
    const int frames = kAppRate;
    const int call = 480;  // 10 ms per call, as the engines hand over transfers
    std::unique_ptr<AudioApp> app(new AudioApp);
    if (!app || !app->IsReady()) {
        state.SkipWithError("AudioApp: no memory");
        return;
    }
    app->SetFormat(48000, 8, 2, 256);
    std::vector<std::vector<float>> data(kInputs, std::vector<float>(frames));
    for (int c = 0; c < kInputs; ++c)
        std::copy_n(Input()[c].begin(), frames, data[c].begin());
    for (auto _ : state) {
        for (int at = 0; at < frames; at += call) {
            float* table[kInputs];
            for (int c = 0; c < kInputs; ++c)
                table[c] = data[c].data() + at;
            app->Process(table, 2, table, kInputs, call);
        }
        benchmark::DoNotOptimize(data[0][0]);
    }
    Record(state, frames);
}

BENCHMARK(BM_HeadphoneFir)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DirectFir)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FftwDirect)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Zita)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AudioApp48k)->Unit(benchmark::kMillisecond);

// Keeps every repetition's time per iteration, by benchmark name, in the order run.
class CRatioReporter : public benchmark::ConsoleReporter
{
public:
    void ReportRuns(const std::vector<Run>& runs) override
    {
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type != Run::RT_Iteration || run.iterations == 0)
                continue;
            m_runs[run.benchmark_name()].push_back(run.real_accumulated_time * 1e9 / (double)run.iterations);
        }
        ConsoleReporter::ReportRuns(runs);
    }
    // ns per iteration of each repetition; empty when the benchmark did not run.
    const std::vector<double>& Runs(const std::string& name) const
    {
        static const std::vector<double> none;
        auto it = m_runs.find(name);
        return it == m_runs.end() ? none : it->second;
    }
    // The fastest repetition, 0 when none ran.
    double Best(const std::string& name) const
    {
        const std::vector<double>& runs = Runs(name);
        return runs.empty() ? 0.0 : *std::min_element(runs.begin(), runs.end());
    }

private:
    std::map<std::string, std::vector<double>> m_runs;
};

}  // namespace

int main(int argc, char** argv)
{
    // Block processing runs with flush-to-zero and rounding to nearest, as the stream engine sets them.
    _mm_setcsr((_mm_getcsr() & ~_MM_ROUND_MASK) | _MM_ROUND_NEAREST | _MM_FLUSH_ZERO_ON);
    std::vector<char*> args = bench::WithRepetitions(&argc, argv);
    benchmark::Initialize(&argc, args.data());
    if (benchmark::ReportUnrecognizedArguments(argc, args.data()))
        return 1;
    CRatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    printf("\nHeadphone virtualiser, 8 channels, one second of 44.1 kHz audio (%d frames); fastest repetition of "
           "each; in brackets the smallest and largest ratio of the repetitions paired in order:\n",
           kFrames);
    const char* roomNames[] = {"room code 2, angle 39, tail 3072", "room code 3, angle 40, tail 7168"};
    for (int r = 0; r < 2; ++r) {
        const std::string arg = "/" + std::to_string(r);
        const std::string firName = "BM_HeadphoneFir" + arg;
        const double fir = reporter.Best(firName) / kFrames;
        const double direct = reporter.Best("BM_DirectFir" + arg) / kFrames;
        const double fftw = reporter.Best("BM_FftwDirect" + arg) / kFrames;
        const double zita = reporter.Best("BM_Zita" + arg) / kFrames;
        if (fir <= 0.0)
            continue;
        const bench::Spread toZita = bench::RatioSpread(reporter.Runs(firName), reporter.Runs("BM_Zita" + arg));
        const bench::Spread toFftw = bench::RatioSpread(reporter.Runs(firName), reporter.Runs("BM_FftwDirect" + arg));
        printf("%s:\n", roomNames[r]);
        printf("  HeadphoneFir %7.2f ns/frame; direct FIR %8.2f ns/frame (%.1fx slower); FFTW %7.2f ns/frame; "
               "zita-convolver %7.2f ns/frame\n",
               fir, direct, direct > 0 ? direct / fir : 0.0, fftw, zita);
        printf("  HeadphoneFir / zita-convolver %5.3fx [%.3f-%.3f, %d runs] (target at most 0.9x); HeadphoneFir / "
               "FFTW %5.3fx [%.3f-%.3f, %d runs] (target at most 1.2x)\n",
               zita > 0 ? fir / zita : 0.0, toZita.least, toZita.most, toZita.runs, fftw > 0 ? fir / fftw : 0.0,
               toFftw.least, toFftw.most, toFftw.runs);
    }
    const std::vector<double>& appRuns = reporter.Runs("BM_AudioApp48k");
    const double app = reporter.Best("BM_AudioApp48k");
    if (app > 0.0) {
        const double slowest = *std::max_element(appRuns.begin(), appRuns.end());
        printf("AudioApp at 48 kHz, 8 in, 2 out, calls of 480 frames: %.2f ns/frame, %.0fx real time on one core "
               "[%.0f-%.0fx, %zu runs] (target at least 150x)\n",
               app / 48000.0, 1e9 / app, 1e9 / slowest, 1e9 / app, appRuns.size());
    }
    return 0;
}
