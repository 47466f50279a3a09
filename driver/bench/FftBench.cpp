// The kit's packed real FFT of order 10 against FFTW called directly (out of place between reals and its
// half-complex bins, same planner flags), timed in alternating batches; the fastest batch of each is kept.
#include "driver/bench/BenchResults.h"
#include "driver/kit/Kit.h"

#include <fftw3.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

namespace {

const int kOrder = 10;
const int kLength = 1 << kOrder;
const int kBatch = 32;

// Every transform first refills its input from a kept copy (the same copy on both sides), so values stay
// bounded and each transform sees fresh data, as a block-by-block caller gives it.
void FillNoise(float* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = (float)((i * 7919) % 1000) / 1000.0f - 0.5f;
}

template <class F>
double BatchNs(F&& f)
{
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kBatch; ++i)
        f();
    return std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / kBatch;
}

struct CSetup
{
    CSetup()
    {
        kitFFTInitAlloc_R_32f(&spec, kOrder, kitFFT_DIV_INV_BY_N);
        int size = 0;
        kitFFTGetBufSize_R_32f(spec, &size);
        buf = kitMalloc_8u(size);
        kitData = kitMalloc_32f(kLength);
        x = fftwf_alloc_real(kLength);
        bins = fftwf_alloc_complex(kLength / 2 + 1);
        forward = fftwf_plan_dft_r2c_1d(kLength, x, bins, FFTW_MEASURE);
        inverse = fftwf_plan_dft_c2r_1d(kLength, bins, x, FFTW_MEASURE);
        kept.resize(kLength + 2);
        FillNoise(kept.data(), kLength + 2);
        kept[1] = kept[kLength + 1] = 0.0f;
    }
    ~CSetup()
    {
        fftwf_destroy_plan(forward);
        fftwf_destroy_plan(inverse);
        fftwf_free(bins);
        fftwf_free(x);
        kitFree(kitData);
        kitFree(buf);
        kitFFTFree_R_32f(spec);
    }
    KitFFTSpec_R_32f* spec = nullptr;
    Kit8u* buf = nullptr;
    Kit32f* kitData = nullptr;
    float* x = nullptr;
    fftwf_complex* bins = nullptr;
    fftwf_plan forward, inverse;
    std::vector<float> kept;
};

void Report(benchmark::State& state, const char* name, double kit, double fftw)
{
    state.counters["kit_ns"] = kit;
    state.counters["fftw_ns"] = fftw;
    state.counters["ratio"] = kit / fftw;
    bench::Results()[name].push_back({kit, fftw, kit / fftw, 0, 0, 0, 0});
}

// Alternating batches of the kit's transform and FFTW's, each keeping its fastest batch, then the report.
template <class KitStep, class FftwStep>
void TimeBoth(benchmark::State& state, const char* name, KitStep kitStep, FftwStep fftwStep)
{
    double kit = 1e300, fftw = 1e300;
    for (auto _ : state) {
        kit = std::min(kit, BatchNs([&] {
                           kitStep();
                           benchmark::ClobberMemory();
                       }));
        fftw = std::min(fftw, BatchNs([&] {
                            fftwStep();
                            benchmark::ClobberMemory();
                        }));
    }
    Report(state, name, kit, fftw);
}

void FftForward(benchmark::State& state)
{
    CSetup s;
    TimeBoth(
        state, "FftForward",
        [&] {
            memcpy(s.kitData, s.kept.data(), sizeof(float) * kLength);
            kitFFTFwd_RToPerm_32f_I(s.kitData, s.spec, s.buf);
        },
        [&] {
            memcpy(s.x, s.kept.data(), sizeof(float) * kLength);
            fftwf_execute_dft_r2c(s.forward, s.x, s.bins);
        });
}
BENCHMARK(FftForward)->Iterations(2000);

void FftInverse(benchmark::State& state)
{
    CSetup s;
    TimeBoth(
        state, "FftInverse",
        [&] {
            memcpy(s.kitData, s.kept.data(), sizeof(float) * kLength);
            kitFFTInv_PermToR_32f_I(s.kitData, s.spec, s.buf);
        },
        [&] {
            memcpy(s.bins, s.kept.data(), sizeof(float) * (kLength + 2));
            fftwf_execute_dft_c2r(s.inverse, s.bins, s.x);
        });
}
BENCHMARK(FftInverse)->Iterations(2000);

}  // namespace
