// The kit's packed real FFT of order 10 against FFTW called directly with the same planner flags.
#include "driver/kit/Kit.h"

#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cstring>
#include <vector>

namespace {

const int kOrder = 10;
const int kLength = 1 << kOrder;

// Every run refills its input from a kept copy (the same copy on both sides), so values stay bounded and each
// transform sees fresh data, as a block-by-block caller gives it.
void FillNoise(float* x, int n)
{
    for (int i = 0; i < n; ++i) x[i] = (float)((i * 7919) % 1000) / 1000.0f - 0.5f;
}

void KitFftForward(benchmark::State& state)
{
    KitFFTSpec_R_32f* spec = nullptr;
    kitFFTInitAlloc_R_32f(&spec, kOrder, kitFFT_DIV_INV_BY_N);
    int size = 0;
    kitFFTGetBufSize_R_32f(spec, &size);
    Kit8u* buf = kitMalloc_8u(size);
    Kit32f* x = kitMalloc_32f(kLength);
    std::vector<float> kept(kLength);
    FillNoise(kept.data(), kLength);
    for (auto _ : state) {
        memcpy(x, kept.data(), sizeof(float) * kLength);
        kitFFTFwd_RToPerm_32f_I(x, spec, buf);
        benchmark::ClobberMemory();
    }
    kitFree(x);
    kitFree(buf);
    kitFFTFree_R_32f(spec);
}
BENCHMARK(KitFftForward);

void KitFftInverse(benchmark::State& state)
{
    KitFFTSpec_R_32f* spec = nullptr;
    kitFFTInitAlloc_R_32f(&spec, kOrder, kitFFT_DIV_INV_BY_N);
    int size = 0;
    kitFFTGetBufSize_R_32f(spec, &size);
    Kit8u* buf = kitMalloc_8u(size);
    Kit32f* x = kitMalloc_32f(kLength);
    std::vector<float> kept(kLength);
    FillNoise(kept.data(), kLength);
    for (auto _ : state) {
        memcpy(x, kept.data(), sizeof(float) * kLength);
        kitFFTInv_PermToR_32f_I(x, spec, buf);
        benchmark::ClobberMemory();
    }
    kitFree(x);
    kitFree(buf);
    kitFFTFree_R_32f(spec);
}
BENCHMARK(KitFftInverse);

// FFTW's own transforms, out of place between reals and its half-complex bins: what the kit wraps.
void FftwForward(benchmark::State& state)
{
    float* x = fftwf_alloc_real(kLength);
    fftwf_complex* bins = fftwf_alloc_complex(kLength / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_r2c_1d(kLength, x, bins, FFTW_MEASURE);
    std::vector<float> kept(kLength);
    FillNoise(kept.data(), kLength);
    for (auto _ : state) {
        memcpy(x, kept.data(), sizeof(float) * kLength);
        fftwf_execute_dft_r2c(plan, x, bins);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(bins);
    fftwf_free(x);
}
BENCHMARK(FftwForward);

void FftwInverse(benchmark::State& state)
{
    float* x = fftwf_alloc_real(kLength);
    fftwf_complex* bins = fftwf_alloc_complex(kLength / 2 + 1);
    fftwf_plan plan = fftwf_plan_dft_c2r_1d(kLength, bins, x, FFTW_MEASURE);
    std::vector<float> kept(kLength + 2);
    FillNoise(kept.data(), kLength + 2);
    kept[1] = kept[kLength + 1] = 0.0f;
    for (auto _ : state) {
        memcpy(bins, kept.data(), sizeof(float) * (kLength + 2));
        fftwf_execute_dft_c2r(plan, bins, x);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(plan);
    fftwf_free(bins);
    fftwf_free(x);
}
BENCHMARK(FftwInverse);

}  // namespace
