// Tests of the kit's memory hooks and vector arithmetic against plain reference loops.
#include "driver/host/testing/HostTest.h"
#include "driver/kit/Kit.h"
#include "driver/kit/tests/KitTestData.h"

#include <cmath>
#include <complex>
#include <cstring>
#include <functional>
#include <vector>

namespace {

const ULONG kKitTag = ' PPI';

// Values in [-2, 2) unless a test names its own range.
std::vector<float> Random(int n, unsigned seed, float lo = -2.0f, float hi = 2.0f)
{
    return kittest::Random(n, seed, lo, hi);
}

class KitMemoryTest : public host::HostTest
{};

TEST_F(KitMemoryTest, BlocksAreAlignedAndComeFromTheKitTag)
{
    Kit32f* a = kitMalloc_32f(3);
    Kit8u* b = kitMalloc_8u(1);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 32, 0u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(b) % 32, 0u);
    EXPECT_EQ(host::PoolOutstanding(kKitTag).blocks, 2u);
    kitFree(a);
    kitFree(b);
    kitFree(nullptr);
    EXPECT_EQ(host::PoolOutstanding(kKitTag).blocks, 0u);
    EXPECT_EQ(kitMalloc_32f(0), nullptr);
}

TEST_F(KitMemoryTest, ZeroedHookClearsAndRefusesAnOverflowingProduct)
{
    // Dirty a block, free it, and ask again: the zeroed hook must clear whatever the pool hands back.
    for (int round = 0; round < 2; ++round) {
        unsigned char* p = static_cast<unsigned char*>(g_kitMemoryHooks.allocateZeroed(64, 4));
        ASSERT_NE(p, nullptr);
        for (int i = 0; i < 256; ++i) {
            ASSERT_EQ(p[i], 0) << "byte " << i;
        }
        memset(p, 0xA5, 256);
        g_kitMemoryHooks.free(p);
    }
    EXPECT_EQ(g_kitMemoryHooks.allocateZeroed(SIZE_MAX / 2, 3), nullptr);
    EXPECT_EQ(host::PoolOutstanding(kKitTag).blocks, 0u);
}

TEST_F(KitMemoryTest, ReallocationFailsWithTheMemoryStatusAndKeepsTheBlock)
{
    Kit32f* a = kitMalloc_32f(4);
    ASSERT_NE(a, nullptr);
    a[3] = 7.0f;
    void* block = a;
    EXPECT_EQ(kitRealloc(&block, 1024), kitStsMemAllocErr);
    EXPECT_EQ(block, a);
    EXPECT_EQ(a[3], 7.0f);
    kitFree(a);
}

TEST_F(KitMemoryTest, PoolFailureGivesNullAndLeaksNothing)
{
    host::PoolFailAfter(0);
    EXPECT_EQ(kitMalloc_32f(16), nullptr);
    KitIIRState_32f* iir = nullptr;
    const float taps[8] = {1, 0, 0, 0, 1, 0, 0, 0};
    EXPECT_EQ(kitIIRInitAlloc_32f(&iir, taps, 3, nullptr), kitStsMemAllocErr);
    host::PoolFailAfter(SIZE_MAX);
}

TEST(KitVectorTest, BinaryAndConstantOperationsMatchReferenceLoops)
{
    struct Case
    {
        const char* name;
        std::function<KitStatus(const float*, const float*, float*, int)> run;  // a, b, inout/dst
        std::function<float(float, float, float)> expect;                       // a, b, old dst
    };
    const float c = 0.375f;
    const Case cases[] = {
        {"Add", [](const float* a, const float* b, float* d, int n) { return kitAdd_32f(a, b, d, n); },
         [](float a, float b, float) { return a + b; }},
        {"Add_I", [](const float* a, const float*, float* d, int n) { return kitAdd_32f_I(a, d, n); },
         [](float a, float, float d) { return d + a; }},
        {"Sub is second minus first",
         [](const float* a, const float* b, float* d, int n) { return kitSub_32f(a, b, d, n); },
         [](float a, float b, float) { return b - a; }},
        {"Mul", [](const float* a, const float* b, float* d, int n) { return kitMul_32f(a, b, d, n); },
         [](float a, float b, float) { return a * b; }},
        {"Mul_I", [](const float* a, const float*, float* d, int n) { return kitMul_32f_I(a, d, n); },
         [](float a, float, float d) { return d * a; }},
        {"MulC", [c](const float* a, const float*, float* d, int n) { return kitMulC_32f(a, c, d, n); },
         [c](float a, float, float) { return a * c; }},
        {"MulC_I", [c](const float*, const float*, float* d, int n) { return kitMulC_32f_I(c, d, n); },
         [c](float, float, float d) { return d * c; }},
        {"AddC_I", [c](const float*, const float*, float* d, int n) { return kitAddC_32f_I(c, d, n); },
         [c](float, float, float d) { return d + c; }},
        {"DivC_I", [c](const float*, const float*, float* d, int n) { return kitDivC_32f_I(c, d, n); },
         [c](float, float, float d) { return d / c; }},
        {"AddProductC", [c](const float* a, const float*, float* d, int n) { return kitAddProductC_32f(a, c, d, n); },
         [c](float a, float, float d) { return d + a * c; }},
        {"Abs", [](const float* a, const float*, float* d, int n) { return kitAbs_32f(a, d, n); },
         [](float a, float, float) { return std::fabs(a); }},
        {"Abs_I", [](const float*, const float*, float* d, int n) { return kitAbs_32f_I(d, n); },
         [](float, float, float d) { return std::fabs(d); }},
        {"Copy", [](const float* a, const float*, float* d, int n) { return kitCopy_32f(a, d, n); },
         [](float a, float, float) { return a; }},
        {"Set", [c](const float*, const float*, float* d, int n) { return kitSet_32f(c, d, n); },
         [c](float, float, float) { return c; }},
        {"Zero", [](const float*, const float*, float* d, int n) { return kitZero_32f(d, n); },
         [](float, float, float) { return 0.0f; }},
        {"Pow", [](const float*, const float* b, float* d, int n) { return kitPow_32f(b, b, d, n); },
         [](float, float b, float) { return std::pow(b, b); }},
    };
    for (const Case& k : cases) {
        for (int n : {1, 7, 64, 129}) {
            SCOPED_TRACE(std::string(k.name) + " n=" + std::to_string(n));
            std::vector<float> a = Random(n, 1), b = Random(n, 2, 0.5f, 2.0f), d = Random(n, 3);
            std::vector<float> old = d;
            ASSERT_EQ(k.run(a.data(), b.data(), d.data(), n), kitStsNoErr);
            for (int i = 0; i < n; ++i) {
                ASSERT_EQ(d[i], k.expect(a[i], b[i], old[i])) << "at " << i;
            }
        }
    }
}

TEST(KitVectorTest, ReductionsFlipAndErrors)
{
    std::vector<float> v = Random(37, 4);
    v[29] = 5.0f;
    v[3] = -6.0f;
    float mx = 0, mn = 0;
    EXPECT_EQ(kitMax_32f(v.data(), 37, &mx), kitStsNoErr);
    EXPECT_EQ(kitMin_32f(v.data(), 37, &mn), kitStsNoErr);
    EXPECT_EQ(mx, 5.0f);
    EXPECT_EQ(mn, -6.0f);

    std::vector<float> f(37);
    EXPECT_EQ(kitFlip_32f(v.data(), f.data(), 37), kitStsNoErr);
    for (int i = 0; i < 37; ++i)
        ASSERT_EQ(f[i], v[36 - i]);
    EXPECT_EQ(kitFlip_32f_I(f.data(), 37), kitStsNoErr);
    EXPECT_EQ(f, v);

    std::vector<float> keep = v;
    EXPECT_EQ(kitDivC_32f_I(0.0f, v.data(), 37), kitStsDivByZeroErr);
    EXPECT_EQ(v, keep);
    EXPECT_EQ(kitAdd_32f(nullptr, v.data(), v.data(), 37), kitStsNullPtrErr);
    EXPECT_EQ(kitCopy_32f(v.data(), f.data(), 0), kitStsSizeErr);
    EXPECT_EQ(kitMax_32f(v.data(), -1, &mx), kitStsSizeErr);
}

TEST(KitVectorTest, PackedSpectrumProductIsTheComplexProduct)
{
    const int n = 16;
    std::vector<float> a = Random(n, 5), b = Random(n, 6), d(n);
    ASSERT_EQ(kitMulPerm_32f(a.data(), b.data(), d.data(), n), kitStsNoErr);
    EXPECT_EQ(d[0], a[0] * b[0]);
    EXPECT_EQ(d[1], a[1] * b[1]);
    for (int k = 2; k < n; k += 2) {
        std::complex<double> x(a[k], a[k + 1]), y(b[k], b[k + 1]), z = x * y;
        EXPECT_NEAR(d[k], z.real(), 1e-6) << k;
        EXPECT_NEAR(d[k + 1], z.imag(), 1e-6) << k;
    }
    ASSERT_EQ(kitMulPerm_32f_I(a.data(), b.data(), n), kitStsNoErr);
    EXPECT_EQ(b, d);
    EXPECT_EQ(kitMulPerm_32f(a.data(), b.data(), d.data(), 7), kitStsSizeErr);
}

}  // namespace
