// Tests of the kit's FIR and IIR filters against direct forms computed in double precision.
#include "driver/host/testing/HostTest.h"
#include "driver/kit/Kit.h"
#include "driver/kit/tests/KitTestData.h"

#include <vector>

namespace {

using kittest::Random;

// y[n] = sum taps[k] x[n-k], with x before the start taken from history (most recent last) or 0.
std::vector<double> DirectFir(const std::vector<float>& taps, const std::vector<float>& x,
                              const std::vector<float>& history = {})
{
    std::vector<double> y(x.size());
    for (size_t n = 0; n < x.size(); ++n) {
        double sum = 0;
        for (size_t k = 0; k < taps.size(); ++k) {
            long i = (long)n - (long)k;
            double v = 0;
            if (i >= 0) {
                v = x[i];
            } else if ((long)history.size() + i >= 0) {
                v = history[history.size() + i];
            }
            sum += taps[k] * v;
        }
        y[n] = sum;
    }
    return y;
}

class KitFilterTest : public host::HostTest
{};

TEST_F(KitFilterTest, FirBlocksAndSingleSamplesMatchTheDirectForm)
{
    const std::vector<float> taps = Random(13, 1);
    const std::vector<float> x = Random(200, 2);
    const std::vector<float> history = Random(12, 3);
    const std::vector<double> want = DirectFir(taps, x, history);

    int size = 0;
    ASSERT_EQ(kitFIRGetStateSize_32f(13, &size), kitStsNoErr);
    std::vector<Kit8u> buf(size + 3);
    KitFIRState_32f* state = nullptr;
    // An odd offset: the state needs no alignment from its caller.
    ASSERT_EQ(kitFIRInit_32f(&state, taps.data(), 13, history.data(), buf.data() + 3), kitStsNoErr);
    std::vector<float> y(200);
    ASSERT_EQ(kitFIR_32f(x.data(), y.data(), 77, state), kitStsNoErr);
    for (int i = 77; i < 90; ++i)
        ASSERT_EQ(kitFIROne_32f(x[i], &y[i], state), kitStsNoErr);
    ASSERT_EQ(kitFIR_32f(x.data() + 90, y.data() + 90, 110, state), kitStsNoErr);
    for (int i = 0; i < 200; ++i)
        ASSERT_NEAR(y[i], want[i], 1e-5) << i;

    // The one-sample direct form with a caller-kept doubled delay line.
    std::vector<float> line(26, 0.0f);
    int index = 0;
    const std::vector<double> fresh = DirectFir(taps, x);
    for (int i = 0; i < 200; ++i) {
        float out = 0;
        ASSERT_EQ(kitFIROne_Direct_32f(x[i], &out, taps.data(), 13, line.data(), &index), kitStsNoErr);
        ASSERT_NEAR(out, fresh[i], 1e-5) << i;
    }
    EXPECT_EQ(index, 200 % 13);
    EXPECT_EQ(kitFIRInit_32f(&state, taps.data(), 0, nullptr, buf.data()), kitStsFIRLenErr);
}

TEST_F(KitFilterTest, MultirateFirIsUpSampleFilterDownSample)
{
    struct Case
    {
        int up, upPhase, down, downPhase;
    };
    const Case cases[] = {{2, 0, 1, 0}, {1, 0, 2, 0}, {4, 0, 1, 0}, {1, 0, 4, 1}, {3, 1, 2, 1}};
    const std::vector<float> taps = Random(11, 4);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "up " << c.up << "/" << c.upPhase << " down " << c.down << "/"
                                        << c.downPhase);
        const int iters = 40;
        const std::vector<float> x = Random(iters * c.down, 5);
        std::vector<float> upsampled(x.size() * c.up, 0.0f);
        for (size_t i = 0; i < x.size(); ++i)
            upsampled[i * c.up + c.upPhase] = x[i];
        const std::vector<double> filtered = DirectFir(taps, upsampled);

        int size = 0;
        ASSERT_EQ(kitFIRMRGetStateSize_32f(11, c.up, c.down, &size), kitStsNoErr);
        std::vector<Kit8u> buf(size);
        KitFIRState_32f* state = nullptr;
        ASSERT_EQ(kitFIRMRInit_32f(&state, taps.data(), 11, c.up, c.upPhase, c.down, c.downPhase, nullptr, buf.data()),
                  kitStsNoErr);
        std::vector<float> y(iters * c.up);
        // Two calls: the phases carry over.
        ASSERT_EQ(kitFIR_32f(x.data(), y.data(), 15, state), kitStsNoErr);
        ASSERT_EQ(kitFIR_32f(x.data() + 15 * c.down, y.data() + 15 * c.up, iters - 15, state), kitStsNoErr);
        for (int i = 0; i < iters * c.up; ++i) {
            ASSERT_NEAR(y[i], filtered[(size_t)i * c.down + c.downPhase], 1e-5) << i;
        }
    }
}

TEST_F(KitFilterTest, OrderThreeIirMatchesTheDirectFormAcrossCalls)
{
    // The factor-2 low-pass of the headphone converters, a0 scaled by 2 to check the normalisation.
    const float taps[8] = {0.063855924f, 0.19156778f,  0.19156778f, 0.063855924f,
                           1.0f,         -0.96577972f, 0.58264416f, -0.10601705f};
    float scaled[8];
    for (int k = 0; k < 8; ++k)
        scaled[k] = 2.0f * taps[k];
    const std::vector<float> x = Random(300, 6);
    std::vector<double> want(300), yHist(4, 0.0), xHist(4, 0.0);
    for (int n = 0; n < 300; ++n) {
        double y = taps[0] * x[n];
        for (int k = 1; k <= 3; ++k) {
            double xv = n - k >= 0 ? x[n - k] : 0.0;
            double yv = n - k >= 0 ? want[n - k] : 0.0;
            y += taps[k] * xv - taps[4 + k] * yv;
        }
        want[n] = y;
    }
    KitIIRState_32f* iir = nullptr;
    ASSERT_EQ(kitIIRInitAlloc_32f(&iir, scaled, 3, nullptr), kitStsNoErr);
    std::vector<float> y(300);
    ASSERT_EQ(kitIIR_32f(x.data(), y.data(), 101, iir), kitStsNoErr);
    std::copy(x.begin() + 101, x.end(), y.begin() + 101);
    ASSERT_EQ(kitIIR_32f_I(y.data() + 101, 199, iir), kitStsNoErr);
    for (int n = 0; n < 300; ++n)
        ASSERT_NEAR(y[n], want[n], 1e-5) << n;
    EXPECT_EQ(kitIIRFree_32f(iir), kitStsNoErr);

    float zeroDenominator[8] = {1, 0, 0, 0, 0, 1, 0, 0};
    EXPECT_EQ(kitIIRInitAlloc_32f(&iir, zeroDenominator, 3, nullptr), kitStsIIRDenomErr);
    EXPECT_EQ(kitIIRInitAlloc_32f(&iir, taps, 0, nullptr), kitStsIIROrderErr);
}

}  // namespace
