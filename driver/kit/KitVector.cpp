// Element-wise vector arithmetic of the kit; plain loops the compiler vectorises.
#include "driver/kit/Kit.h"

#include <cmath>
#include <cstring>

#define KIT_CHECK1(p, len) \
    if ((p) == nullptr) \
        return kitStsNullPtrErr; \
    if ((len) <= 0) \
    return kitStsSizeErr
#define KIT_CHECK2(p, q, len) \
    if ((p) == nullptr || (q) == nullptr) \
        return kitStsNullPtrErr; \
    if ((len) <= 0) \
    return kitStsSizeErr
#define KIT_CHECK3(p, q, r, len) \
    if ((p) == nullptr || (q) == nullptr || (r) == nullptr) \
        return kitStsNullPtrErr; \
    if ((len) <= 0) \
    return kitStsSizeErr

KitStatus kitZero_32f(Kit32f* dst, int len)
{
    return kitSet_32f(0.0f, dst, len);
}

KitStatus kitSet_32f(Kit32f val, Kit32f* dst, int len)
{
    KIT_CHECK1(dst, len);
    for (int i = 0; i < len; ++i) {
        dst[i] = val;
    }
    return kitStsNoErr;
}

KitStatus kitCopy_32f(const Kit32f* src, Kit32f* dst, int len)
{
    KIT_CHECK2(src, dst, len);
    // Overlapping ranges are copied as a memmove does.
    if (src != dst) {
        memmove(dst, src, (size_t)len * sizeof(Kit32f));
    }
    return kitStsNoErr;
}

KitStatus kitFlip_32f(const Kit32f* src, Kit32f* dst, int len)
{
    KIT_CHECK2(src, dst, len);
    if (src == dst) {
        return kitFlip_32f_I(dst, len);
    }
    for (int i = 0; i < len; ++i) {
        dst[i] = src[len - 1 - i];
    }
    return kitStsNoErr;
}

KitStatus kitFlip_32f_I(Kit32f* srcDst, int len)
{
    KIT_CHECK1(srcDst, len);
    for (int i = 0, j = len - 1; i < j; ++i, --j) {
        Kit32f t = srcDst[i];
        srcDst[i] = srcDst[j];
        srcDst[j] = t;
    }
    return kitStsNoErr;
}

KitStatus kitMulC_32f(const Kit32f* src, Kit32f val, Kit32f* dst, int len)
{
    KIT_CHECK2(src, dst, len);
    for (int i = 0; i < len; ++i)
        dst[i] = src[i] * val;
    return kitStsNoErr;
}

KitStatus kitMulC_32f_I(Kit32f val, Kit32f* srcDst, int len)
{
    KIT_CHECK1(srcDst, len);
    for (int i = 0; i < len; ++i)
        srcDst[i] *= val;
    return kitStsNoErr;
}

KitStatus kitAddC_32f_I(Kit32f val, Kit32f* srcDst, int len)
{
    KIT_CHECK1(srcDst, len);
    for (int i = 0; i < len; ++i)
        srcDst[i] += val;
    return kitStsNoErr;
}

KitStatus kitDivC_32f_I(Kit32f val, Kit32f* srcDst, int len)
{
    KIT_CHECK1(srcDst, len);
    if (val == 0.0f) {
        return kitStsDivByZeroErr;
    }
    for (int i = 0; i < len; ++i)
        srcDst[i] /= val;
    return kitStsNoErr;
}

KitStatus kitAdd_32f(const Kit32f* src1, const Kit32f* src2, Kit32f* dst, int len)
{
    KIT_CHECK3(src1, src2, dst, len);
    for (int i = 0; i < len; ++i)
        dst[i] = src1[i] + src2[i];
    return kitStsNoErr;
}

KitStatus kitAdd_32f_I(const Kit32f* src, Kit32f* srcDst, int len)
{
    KIT_CHECK2(src, srcDst, len);
    for (int i = 0; i < len; ++i)
        srcDst[i] += src[i];
    return kitStsNoErr;
}

KitStatus kitSub_32f(const Kit32f* src1, const Kit32f* src2, Kit32f* dst, int len)
{
    KIT_CHECK3(src1, src2, dst, len);
    for (int i = 0; i < len; ++i)
        dst[i] = src2[i] - src1[i];
    return kitStsNoErr;
}

KitStatus kitMul_32f(const Kit32f* src1, const Kit32f* src2, Kit32f* dst, int len)
{
    KIT_CHECK3(src1, src2, dst, len);
    for (int i = 0; i < len; ++i)
        dst[i] = src1[i] * src2[i];
    return kitStsNoErr;
}

KitStatus kitMul_32f_I(const Kit32f* src, Kit32f* srcDst, int len)
{
    KIT_CHECK2(src, srcDst, len);
    for (int i = 0; i < len; ++i)
        srcDst[i] *= src[i];
    return kitStsNoErr;
}

KitStatus kitAddProductC_32f(const Kit32f* src, Kit32f val, Kit32f* srcDst, int len)
{
    KIT_CHECK2(src, srcDst, len);
    for (int i = 0; i < len; ++i)
        srcDst[i] += src[i] * val;
    return kitStsNoErr;
}

namespace {

// Eight running extremes side by side so the loop vectorises without reordering float operations' results
// (max and min are exact, so the grouping does not change the answer). first(a, b) is true when a wins over b.
template <class First>
Kit32f Extreme(const Kit32f* src, int len, First first)
{
    Kit32f lane[8];
    for (int j = 0; j < 8; ++j)
        lane[j] = src[0];
    int i = 0;
    for (; i + 8 <= len; i += 8) {
        for (int j = 0; j < 8; ++j)
            lane[j] = first(src[i + j], lane[j]) ? src[i + j] : lane[j];
    }
    Kit32f m = lane[0];
    for (int j = 1; j < 8; ++j)
        m = first(lane[j], m) ? lane[j] : m;
    for (; i < len; ++i)
        m = first(src[i], m) ? src[i] : m;
    return m;
}

}  // namespace

KitStatus kitMax_32f(const Kit32f* src, int len, Kit32f* max)
{
    KIT_CHECK2(src, max, len);
    *max = Extreme(src, len, [](Kit32f a, Kit32f b) { return a > b; });
    return kitStsNoErr;
}

KitStatus kitMin_32f(const Kit32f* src, int len, Kit32f* min)
{
    KIT_CHECK2(src, min, len);
    *min = Extreme(src, len, [](Kit32f a, Kit32f b) { return a < b; });
    return kitStsNoErr;
}

KitStatus kitAbs_32f(const Kit32f* src, Kit32f* dst, int len)
{
    KIT_CHECK2(src, dst, len);
    for (int i = 0; i < len; ++i)
        dst[i] = std::fabs(src[i]);
    return kitStsNoErr;
}

KitStatus kitAbs_32f_I(Kit32f* srcDst, int len)
{
    KIT_CHECK1(srcDst, len);
    for (int i = 0; i < len; ++i)
        srcDst[i] = std::fabs(srcDst[i]);
    return kitStsNoErr;
}

KitStatus kitPow_32f(const Kit32f* src1, const Kit32f* src2, Kit32f* dst, int len)
{
    KIT_CHECK3(src1, src2, dst, len);
    for (int i = 0; i < len; ++i)
        dst[i] = std::pow(src1[i], src2[i]);
    return kitStsNoErr;
}

KitStatus kitPowx_32f(const Kit32f* src, Kit32f val, Kit32f* dst, int len)
{
    KIT_CHECK2(src, dst, len);
    for (int i = 0; i < len; ++i)
        dst[i] = std::pow(src[i], val);
    return kitStsNoErr;
}

// Elements 0 and 1 are the real DC and Nyquist bins; the rest are (re, im) pairs.
KitStatus kitMulPerm_32f(const Kit32f* src1, const Kit32f* src2, Kit32f* dst, int len)
{
    KIT_CHECK3(src1, src2, dst, len);
    if (len < 2 || len % 2 != 0) {
        return kitStsSizeErr;
    }
    Kit32f dc = src1[0] * src2[0];
    Kit32f nyquist = src1[1] * src2[1];
    for (int i = 2; i < len; i += 2) {
        Kit32f re = src1[i] * src2[i] - src1[i + 1] * src2[i + 1];
        Kit32f im = src1[i] * src2[i + 1] + src1[i + 1] * src2[i];
        dst[i] = re;
        dst[i + 1] = im;
    }
    dst[0] = dc;
    dst[1] = nyquist;
    return kitStsNoErr;
}

KitStatus kitMulPerm_32f_I(const Kit32f* src, Kit32f* srcDst, int len)
{
    return kitMulPerm_32f(src, srcDst, srcDst, len);
}
