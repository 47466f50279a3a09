// Tests of the kit's real FFT in the packed layout against a direct DFT.
#include "driver/host/testing/HostTest.h"
#include "driver/kit/Kit.h"
#include "driver/kit/tests/KitTestData.h"

#include <cmath>
#include <vector>

namespace {

using kittest::Random;

// The packed spectrum of x by the definition X[k] = sum x[n] e^(-2 pi i k n / N).
std::vector<double> DftPacked(const std::vector<float>& x)
{
    const size_t n = x.size();
    std::vector<double> re(n / 2 + 1), im(n / 2 + 1);
    for (size_t k = 0; k <= n / 2; ++k) {
        for (size_t t = 0; t < n; ++t) {
            double a = -2.0 * M_PI * (double)((k * t) % n) / (double)n;
            re[k] += x[t] * std::cos(a);
            im[k] += x[t] * std::sin(a);
        }
    }
    std::vector<double> packed(n);
    packed[0] = re[0];
    packed[1] = re[n / 2];
    for (size_t k = 1; k < n / 2; ++k) {
        packed[2 * k] = re[k];
        packed[2 * k + 1] = im[k];
    }
    return packed;
}

class KitFftTest : public host::HostTest
{};

TEST_F(KitFftTest, ForwardMatchesTheDftAndInverseScalesByOneOverN)
{
    for (int order : {1, 3, 10}) {
        SCOPED_TRACE(order);
        const int n = 1 << order;
        KitFFTSpec_R_32f* spec = nullptr;
        ASSERT_EQ(kitFFTInitAlloc_R_32f(&spec, order, kitFFT_DIV_INV_BY_N), kitStsNoErr);
        int bufSize = 0;
        ASSERT_EQ(kitFFTGetBufSize_R_32f(spec, &bufSize), kitStsNoErr);
        Kit8u* buf = kitMalloc_8u(bufSize);
        ASSERT_NE(buf, nullptr);

        const std::vector<float> x = Random(n, 7);
        const std::vector<double> want = DftPacked(x);
        // One float past an aligned start: the kit copies around FFTW's alignment needs.
        for (int offset : {0, 1}) {
            SCOPED_TRACE(offset);
            std::vector<float> store(n + 8);
            float* data = store.data() + offset;
            std::copy(x.begin(), x.end(), data);
            ASSERT_EQ(kitFFTFwd_RToPerm_32f_I(data, spec, offset == 0 ? buf : nullptr), kitStsNoErr);
            const double tolerance = 1e-5 * n;
            for (int k = 0; k < n; ++k)
                ASSERT_NEAR(data[k], want[k], tolerance) << k;
            ASSERT_EQ(kitFFTInv_PermToR_32f_I(data, spec, offset == 0 ? nullptr : buf), kitStsNoErr);
            for (int k = 0; k < n; ++k)
                ASSERT_NEAR(data[k], x[k], 1e-5) << k;
        }
        kitFree(buf);
        EXPECT_EQ(kitFFTFree_R_32f(spec), kitStsNoErr);
    }
}

TEST_F(KitFftTest, PackedProductGivesTheCircularConvolution)
{
    const int order = 10, n = 1024;
    KitFFTSpec_R_32f* spec = nullptr;
    ASSERT_EQ(kitFFTInitAlloc_R_32f(&spec, order, kitFFT_DIV_INV_BY_N), kitStsNoErr);
    std::vector<float> a = Random(n, 8), b(n, 0.0f);
    for (int k = 0; k < 16; ++k)
        b[k] = 1.0f / (float)(k + 1);
    std::vector<double> want(n);
    for (int t = 0; t < n; ++t) {
        for (int k = 0; k < 16; ++k)
            want[t] += a[(t - k + n) % n] * b[k];
    }
    ASSERT_EQ(kitFFTFwd_RToPerm_32f_I(a.data(), spec, nullptr), kitStsNoErr);
    ASSERT_EQ(kitFFTFwd_RToPerm_32f_I(b.data(), spec, nullptr), kitStsNoErr);
    ASSERT_EQ(kitMulPerm_32f_I(b.data(), a.data(), n), kitStsNoErr);
    ASSERT_EQ(kitFFTInv_PermToR_32f_I(a.data(), spec, nullptr), kitStsNoErr);
    for (int t = 0; t < n; ++t)
        ASSERT_NEAR(a[t], want[t], 1e-4) << t;
    kitFFTFree_R_32f(spec);
}

TEST_F(KitFftTest, BadArgumentsAreRefused)
{
    KitFFTSpec_R_32f* spec = nullptr;
    EXPECT_EQ(kitFFTInitAlloc_R_32f(&spec, 0, kitFFT_DIV_INV_BY_N), kitStsFftOrderErr);
    EXPECT_EQ(kitFFTInitAlloc_R_32f(&spec, 10, 9), kitStsFftFlagErr);
    EXPECT_EQ(kitFFTInitAlloc_R_32f(nullptr, 10, kitFFT_DIV_INV_BY_N), kitStsNullPtrErr);
    host::PoolFailAfter(1);
    EXPECT_EQ(kitFFTInitAlloc_R_32f(&spec, 10, kitFFT_DIV_INV_BY_N), kitStsMemAllocErr);
    host::PoolFailAfter(SIZE_MAX);
}

}  // namespace
