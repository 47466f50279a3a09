// DspPowf and DspAssert.
#include "driver/dsp/DspSupport.h"

#include <cmath>

namespace {

// Beyond this many decades the result is 0 or infinite in single precision anyway; it bounds the loops.
const int kMaxDecades = 64;

int RoundHalfAway(double x)
{
    return (int)(x < 0 ? -std::floor(-x + 0.5) : std::floor(x + 0.5));
}

}  // namespace

float DspPowf(float base, float exponent)
{
    if (std::isnan(exponent)) {
        return 0.0f;
    }
    if (base == 2.0f) {
        if (exponent < -1.0f || exponent > 16.0f) {
            return 0.0f;
        }
        int n = RoundHalfAway(exponent);
        return n >= 0 && n <= 15 ? (float)g_dspPow2Table[n] : 0.0f;
    }
    if (base != 10.0f) {
        return 0.0f;
    }
    double x = exponent;
    if (x > kMaxDecades)
        x = kMaxDecades;
    if (x < -kMaxDecades)
        x = -kMaxDecades;
    int n = (int)x;  // toward zero
    double value;
    if (x >= 0) {
        value = g_dspPow10Table[RoundHalfAway((x - n) * 200.0)];
        for (int i = 0; i < n; ++i)
            value *= 10.0;
    } else {
        value = g_dspPow10Table[RoundHalfAway((x - n + 1.0) * 200.0)];
        for (int i = 0; i < 1 - n; ++i)
            value /= 10.0;
    }
    return (float)value;
}

void DspAssert(const char*, const char*, int) {}
