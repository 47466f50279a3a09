// FIR filters (single-rate, multirate and one-sample direct form) and IIR filters of the kit.
#include "driver/kit/Kit.h"

#include <cstddef>
#include <cstring>
#include <new>

// Lives inside the caller's buffer: header, taps in reverse order, then a doubled delay line so that the newest
// tapsLen samples are always contiguous at dly[pos .. pos + tapsLen).
struct KitFIRState_32f
{
    uint32_t magic;
    int tapsLen;
    int upFactor, upPhase;
    int downFactor, downPhase;
    int downCount;  // position of the next up-sampled value within its group of downFactor
    int pos;        // 0..tapsLen-1
    Kit32f* reversedTaps;
    Kit32f* dly;
};

struct KitIIRState_32f
{
    uint32_t magic;
    int order;
    double b[9];
    double a[9];  // a[0] is 1 after normalisation
    double z[9];  // transposed direct form II state
};

namespace {

const uint32_t kFirMagic = 0x46495231;  // "FIR1"
const uint32_t kIirMagic = 0x49495231;  // "IIR1"
const int kMaxIirOrder = 8;

size_t FirBytes(int tapsLen)
{
    return sizeof(KitFIRState_32f) + alignof(KitFIRState_32f) + (size_t)3 * tapsLen * sizeof(Kit32f);
}

KitStatus FirInit(KitFIRState_32f** state, const Kit32f* taps, int tapsLen, int up, int upPhase, int down,
                  int downPhase, const Kit32f* dlyLine, Kit8u* buf)
{
    uintptr_t at =
        (reinterpret_cast<uintptr_t>(buf) + alignof(KitFIRState_32f) - 1) & ~(uintptr_t)(alignof(KitFIRState_32f) - 1);
    KitFIRState_32f* s = new (reinterpret_cast<void*>(at)) KitFIRState_32f();
    s->magic = kFirMagic;
    s->tapsLen = tapsLen;
    s->upFactor = up;
    s->upPhase = upPhase;
    s->downFactor = down;
    s->downPhase = downPhase;
    s->downCount = 0;
    s->reversedTaps = reinterpret_cast<Kit32f*>(s + 1);
    s->dly = s->reversedTaps + tapsLen;
    for (int k = 0; k < tapsLen; ++k) {
        s->reversedTaps[k] = taps[tapsLen - 1 - k];
    }
    memset(s->dly, 0, (size_t)2 * tapsLen * sizeof(Kit32f));
    // The first sample lands at dly[0] and dly[tapsLen]; the window then starts at 1.
    s->pos = 0;
    if (dlyLine != nullptr) {
        for (int j = 1; j < tapsLen; ++j) {
            s->dly[j] = s->dly[j + tapsLen] = dlyLine[j - 1];
        }
    }
    *state = s;
    return kitStsNoErr;
}

// sum of a[k] x b[k] in eight interleaved partial sums, so long filters are not bound by the latency of one
// chain of additions.
inline Kit32f DotProduct(const Kit32f* a, const Kit32f* b, int n)
{
    Kit32f lane[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    int k = 0;
    for (; k + 8 <= n; k += 8) {
        for (int j = 0; j < 8; ++j)
            lane[j] += a[k + j] * b[k + j];
    }
    Kit32f sum = ((lane[0] + lane[4]) + (lane[1] + lane[5])) + ((lane[2] + lane[6]) + (lane[3] + lane[7]));
    for (; k < n; ++k)
        sum += a[k] * b[k];
    return sum;
}

// Pushes one value; returns the filter output over the newest tapsLen values.
inline Kit32f FirPush(KitFIRState_32f* s, Kit32f x)
{
    const int n = s->tapsLen;
    s->dly[s->pos] = x;
    s->dly[s->pos + n] = x;
    s->pos = s->pos + 1 == n ? 0 : s->pos + 1;
    return DotProduct(s->reversedTaps, s->dly + s->pos, n);
}

}  // namespace

KitStatus kitFIRGetStateSize_32f(int tapsLen, int* stateSize)
{
    if (stateSize == nullptr)
        return kitStsNullPtrErr;
    if (tapsLen < 1 || tapsLen > (1 << 24))
        return kitStsFIRLenErr;
    *stateSize = (int)FirBytes(tapsLen);
    return kitStsNoErr;
}

KitStatus kitFIRInit_32f(KitFIRState_32f** state, const Kit32f* taps, int tapsLen, const Kit32f* dlyLine, Kit8u* buf)
{
    if (state == nullptr || taps == nullptr || buf == nullptr)
        return kitStsNullPtrErr;
    if (tapsLen < 1 || tapsLen > (1 << 24))
        return kitStsFIRLenErr;
    return FirInit(state, taps, tapsLen, 1, 0, 1, 0, dlyLine, buf);
}

KitStatus kitFIRMRGetStateSize_32f(int tapsLen, int upFactor, int downFactor, int* stateSize)
{
    if (stateSize == nullptr)
        return kitStsNullPtrErr;
    if (tapsLen < 1 || tapsLen > (1 << 24))
        return kitStsFIRLenErr;
    if (upFactor < 1 || downFactor < 1)
        return kitStsFIRMRFactorErr;
    *stateSize = (int)FirBytes(tapsLen);
    return kitStsNoErr;
}

KitStatus kitFIRMRInit_32f(KitFIRState_32f** state, const Kit32f* taps, int tapsLen, int upFactor, int upPhase,
                           int downFactor, int downPhase, const Kit32f* dlyLine, Kit8u* buf)
{
    if (state == nullptr || taps == nullptr || buf == nullptr)
        return kitStsNullPtrErr;
    if (tapsLen < 1 || tapsLen > (1 << 24))
        return kitStsFIRLenErr;
    if (upFactor < 1 || downFactor < 1)
        return kitStsFIRMRFactorErr;
    if (upPhase < 0 || upPhase >= upFactor || downPhase < 0 || downPhase >= downFactor)
        return kitStsFIRMRPhaseErr;
    return FirInit(state, taps, tapsLen, upFactor, upPhase, downFactor, downPhase, dlyLine, buf);
}

KitStatus kitFIR_32f(const Kit32f* src, Kit32f* dst, int numIters, KitFIRState_32f* state)
{
    if (src == nullptr || dst == nullptr || state == nullptr)
        return kitStsNullPtrErr;
    if (state->magic != kFirMagic)
        return kitStsContextMatchErr;
    if (numIters <= 0)
        return kitStsSizeErr;
    if (state->upFactor == 1 && state->downFactor == 1) {
        for (int i = 0; i < numIters; ++i) {
            dst[i] = FirPush(state, src[i]);
        }
        return kitStsNoErr;
    }
    const long long inputs = (long long)numIters * state->downFactor;
    int out = 0;
    for (long long i = 0; i < inputs; ++i) {
        for (int j = 0; j < state->upFactor; ++j) {
            Kit32f y = FirPush(state, j == state->upPhase ? src[i] : 0.0f);
            if (state->downCount == state->downPhase) {
                dst[out++] = y;
            }
            state->downCount = state->downCount + 1 == state->downFactor ? 0 : state->downCount + 1;
        }
    }
    return kitStsNoErr;
}

KitStatus kitFIROne_32f(Kit32f src, Kit32f* dst, KitFIRState_32f* state)
{
    if (dst == nullptr || state == nullptr)
        return kitStsNullPtrErr;
    if (state->magic != kFirMagic || state->upFactor != 1 || state->downFactor != 1)
        return kitStsContextMatchErr;
    *dst = FirPush(state, src);
    return kitStsNoErr;
}

KitStatus kitFIROne_Direct_32f(Kit32f src, Kit32f* dst, const Kit32f* taps, int tapsLen, Kit32f* dlyLine,
                               int* dlyLineIndex)
{
    if (dst == nullptr || taps == nullptr || dlyLine == nullptr || dlyLineIndex == nullptr)
        return kitStsNullPtrErr;
    if (tapsLen < 1)
        return kitStsFIRLenErr;
    int index = *dlyLineIndex;
    if (index < 0 || index >= tapsLen)
        return kitStsSizeErr;
    dlyLine[index] = src;
    dlyLine[index + tapsLen] = src;
    index = index + 1 == tapsLen ? 0 : index + 1;
    // dlyLine[index .. index + tapsLen) runs from the oldest sample to the newest.
    const Kit32f* window = dlyLine + index;
    Kit32f sum = 0.0f;
    for (int k = 0; k < tapsLen; ++k) {
        sum += taps[k] * window[tapsLen - 1 - k];
    }
    *dst = sum;
    *dlyLineIndex = index;
    return kitStsNoErr;
}

KitStatus kitIIRInitAlloc_32f(KitIIRState_32f** state, const Kit32f* taps, int order, const Kit32f* dlyLine)
{
    if (state == nullptr || taps == nullptr)
        return kitStsNullPtrErr;
    if (order < 1 || order > kMaxIirOrder)
        return kitStsIIROrderErr;
    const Kit32f a0 = taps[order + 1];
    if (a0 == 0.0f)
        return kitStsIIRDenomErr;
    void* block = kitMalloc_8u((int)sizeof(KitIIRState_32f));
    if (block == nullptr)
        return kitStsMemAllocErr;
    KitIIRState_32f* s = new (block) KitIIRState_32f();
    s->magic = kIirMagic;
    s->order = order;
    for (int k = 0; k <= order; ++k) {
        s->b[k] = (double)taps[k] / a0;
        s->a[k] = (double)taps[order + 1 + k] / a0;
    }
    for (int k = 0; k < order; ++k) {
        s->z[k] = dlyLine != nullptr ? (double)dlyLine[k] : 0.0;
    }
    *state = s;
    return kitStsNoErr;
}

KitStatus kitIIR_32f(const Kit32f* src, Kit32f* dst, int len, KitIIRState_32f* state)
{
    if (src == nullptr || dst == nullptr || state == nullptr)
        return kitStsNullPtrErr;
    if (state->magic != kIirMagic)
        return kitStsContextMatchErr;
    if (len <= 0)
        return kitStsSizeErr;
    const int order = state->order;
    const double* b = state->b;
    const double* a = state->a;
    double* z = state->z;
    for (int i = 0; i < len; ++i) {
        const double x = src[i];
        const double y = b[0] * x + z[0];
        for (int k = 0; k + 1 < order; ++k) {
            z[k] = b[k + 1] * x - a[k + 1] * y + z[k + 1];
        }
        z[order - 1] = b[order] * x - a[order] * y;
        dst[i] = (Kit32f)y;
    }
    return kitStsNoErr;
}

KitStatus kitIIR_32f_I(Kit32f* srcDst, int len, KitIIRState_32f* state)
{
    return kitIIR_32f(srcDst, srcDst, len, state);
}

KitStatus kitIIRFree_32f(KitIIRState_32f* state)
{
    if (state == nullptr)
        return kitStsNullPtrErr;
    if (state->magic != kIirMagic)
        return kitStsContextMatchErr;
    state->magic = 0;
    kitFree(state);
    return kitStsNoErr;
}
