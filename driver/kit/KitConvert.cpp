// Sample conversions between floats and integer PCM, interleaving, and integer-factor sampling.
#include "driver/kit/Kit.h"

#include <cmath>
#include <limits>

namespace {

// Scale factors beyond this range leave nothing of a 32-bit value.
bool ScaleInRange(int scaleFactor)
{
    return scaleFactor >= -64 && scaleFactor <= 64;
}

// value rounded as asked and saturated to [lo, hi]; NaN gives 0.
double RoundSaturate(double value, KitRoundMode rndMode, double lo, double hi)
{
    if (std::isnan(value)) {
        return 0.0;
    }
    double r = rndMode == kitRndZero ? std::trunc(value) : std::nearbyint(value);
    return r < lo ? lo : (r > hi ? hi : r);
}

// dst = src x 2^-scaleFactor, for 16- and 32-bit integer sources.
template <class Int>
KitStatus IntToFloat(const Int* src, Kit32f* dst, int len, int scaleFactor)
{
    if (src == nullptr || dst == nullptr)
        return kitStsNullPtrErr;
    if (len <= 0 || !ScaleInRange(scaleFactor))
        return kitStsSizeErr;
    const Kit32f scale = (Kit32f)std::ldexp(1.0, -scaleFactor);
    for (int i = 0; i < len; ++i)
        dst[i] = (Kit32f)src[i] * scale;
    return kitStsNoErr;
}

// dst = src x 2^-scaleFactor, rounded as asked and saturated to the range of Int (16 or 32 bits).
template <class Int>
KitStatus FloatToInt(const Kit32f* src, Int* dst, int len, KitRoundMode rndMode, int scaleFactor)
{
    if (src == nullptr || dst == nullptr)
        return kitStsNullPtrErr;
    if (len <= 0 || !ScaleInRange(scaleFactor))
        return kitStsSizeErr;
    if (rndMode != kitRndZero && rndMode != kitRndNear)
        return kitStsRoundModeErr;
    const double scale = std::ldexp(1.0, -scaleFactor);
    const double lo = (double)std::numeric_limits<Int>::min(), hi = (double)std::numeric_limits<Int>::max();
    for (int i = 0; i < len; ++i) {
        dst[i] = (Int)RoundSaturate((double)src[i] * scale, rndMode, lo, hi);
    }
    return kitStsNoErr;
}

}  // namespace

KitStatus kitConvert_16s32f_Sfs(const Kit16s* src, Kit32f* dst, int len, int scaleFactor)
{
    return IntToFloat(src, dst, len, scaleFactor);
}

KitStatus kitConvert_32s32f_Sfs(const Kit32s* src, Kit32f* dst, int len, int scaleFactor)
{
    return IntToFloat(src, dst, len, scaleFactor);
}

KitStatus kitConvert_32s32f(const Kit32s* src, Kit32f* dst, int len)
{
    return kitConvert_32s32f_Sfs(src, dst, len, 0);
}

KitStatus kitConvert_24s32f(const Kit8u* src, Kit32f* dst, int len)
{
    if (src == nullptr || dst == nullptr)
        return kitStsNullPtrErr;
    if (len <= 0)
        return kitStsSizeErr;
    for (int i = 0; i < len; ++i) {
        const Kit8u* p = src + 3 * i;
        int32_t v = (int32_t)((uint32_t)p[0] | ((uint32_t)p[1] << 8) | ((uint32_t)p[2] << 16));
        if (v & 0x800000) {
            v -= 0x1000000;
        }
        dst[i] = (Kit32f)v;
    }
    return kitStsNoErr;
}

KitStatus kitConvert_32f16s_Sfs(const Kit32f* src, Kit16s* dst, int len, KitRoundMode rndMode, int scaleFactor)
{
    return FloatToInt(src, dst, len, rndMode, scaleFactor);
}

KitStatus kitConvert_32f32s_Sfs(const Kit32f* src, Kit32s* dst, int len, KitRoundMode rndMode, int scaleFactor)
{
    return FloatToInt(src, dst, len, rndMode, scaleFactor);
}

KitStatus kitConvert_32f24s_Sfs(const Kit32f* src, Kit8u* dst, int len, int scaleFactor)
{
    if (src == nullptr || dst == nullptr)
        return kitStsNullPtrErr;
    if (len <= 0 || !ScaleInRange(scaleFactor))
        return kitStsSizeErr;
    const double scale = std::ldexp(1.0, -scaleFactor);
    for (int i = 0; i < len; ++i) {
        int32_t v = (int32_t)RoundSaturate((double)src[i] * scale, kitRndNear, -8388608.0, 8388607.0);
        Kit8u* p = dst + 3 * i;
        p[0] = (Kit8u)(v & 0xFF);
        p[1] = (Kit8u)((v >> 8) & 0xFF);
        p[2] = (Kit8u)((v >> 16) & 0xFF);
    }
    return kitStsNoErr;
}

KitStatus kitInterleave_32f(const Kit32f* const* src, int channels, int frames, Kit32f* dst)
{
    if (src == nullptr || dst == nullptr)
        return kitStsNullPtrErr;
    if (channels <= 0 || frames <= 0)
        return kitStsSizeErr;
    for (int c = 0; c < channels; ++c) {
        if (src[c] == nullptr)
            return kitStsNullPtrErr;
    }
    for (int c = 0; c < channels; ++c) {
        const Kit32f* in = src[c];
        for (int i = 0; i < frames; ++i)
            dst[(size_t)i * channels + c] = in[i];
    }
    return kitStsNoErr;
}

KitStatus kitDeinterleave_32f(const Kit32f* src, int channels, int frames, Kit32f** dst)
{
    if (src == nullptr || dst == nullptr)
        return kitStsNullPtrErr;
    if (channels <= 0 || frames <= 0)
        return kitStsSizeErr;
    for (int c = 0; c < channels; ++c) {
        if (dst[c] == nullptr)
            return kitStsNullPtrErr;
    }
    for (int c = 0; c < channels; ++c) {
        Kit32f* out = dst[c];
        for (int i = 0; i < frames; ++i)
            out[i] = src[(size_t)i * channels + c];
    }
    return kitStsNoErr;
}

KitStatus kitSampleUp_32f(const Kit32f* src, int srcLen, Kit32f* dst, int* dstLen, int factor, int* phase)
{
    if (src == nullptr || dst == nullptr || dstLen == nullptr || phase == nullptr)
        return kitStsNullPtrErr;
    if (srcLen <= 0)
        return kitStsSizeErr;
    if (factor < 1)
        return kitStsSampleFactorErr;
    if (*phase < 0 || *phase >= factor)
        return kitStsSamplePhaseErr;
    if ((long long)srcLen * factor > INT32_MAX)
        return kitStsSizeErr;
    const int p = *phase;
    for (int i = 0; i < srcLen; ++i) {
        Kit32f* group = dst + (size_t)i * factor;
        for (int j = 0; j < factor; ++j)
            group[j] = 0.0f;
        group[p] = src[i];
    }
    *dstLen = srcLen * factor;
    return kitStsNoErr;
}

KitStatus kitSampleDown_32f(const Kit32f* src, int srcLen, Kit32f* dst, int* dstLen, int factor, int* phase)
{
    if (src == nullptr || dst == nullptr || dstLen == nullptr || phase == nullptr)
        return kitStsNullPtrErr;
    if (srcLen <= 0)
        return kitStsSizeErr;
    if (factor < 1)
        return kitStsSampleFactorErr;
    if (*phase < 0 || *phase >= factor)
        return kitStsSamplePhaseErr;
    int kept = 0;
    int i = *phase;
    for (; i < srcLen; i += factor) {
        dst[kept++] = src[i];
    }
    *dstLen = kept;
    *phase = i - srcLen;
    return kitStsNoErr;
}
