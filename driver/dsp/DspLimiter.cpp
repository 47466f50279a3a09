// CDspLimiter: the delay, the gain decision and the gain stage, applied as the delayed block leaves.
#include "driver/dsp/DspLimiter.h"

#include "driver/host/Pool.h"
#include "driver/kit/Kit.h"
#include "driver/kit/KitFloat4.h"

#include <cmath>
#include <cstring>

namespace {

const float kMinStepFraction = 1.1920929e-07f;  // 2^-23: the smallest gain step per frame, relative to the gain
const ULONG kBufferBytes = 2 * CDspLimiter::kBlock * sizeof(float);  // one channel's two halves

using kitvec::CFloat4;
using kitvec::CMask4;
using kitvec::Load4;
using kitvec::Splat4;
using kitvec::Store4;

}  // namespace

CDspLimiter::CDspLimiter()
{
    memset(&m_format, 0, sizeof(m_format));
    for (int c = 0; c < kMaxChannels; ++c) {
        m_input[c] = nullptr;
        m_ramps[c] = {kFlat, 0.0f, 0.0f, 0.0f};
        ClearExtremes(c);
        m_ceilings[c] = 0.0f;
        m_gains[c] = m_targets[c] = 1.0f;
        m_heldPeaks[c] = 0.0f;
        m_fastRise[c] = 1;
    }
    memset(m_history, 0, sizeof(m_history));
    m_half = m_position = m_historyPosition = 0;
    m_threshold = 1.0f;
    m_mode = 0;
    m_allocated = 0;
}

CDspLimiter::~CDspLimiter()
{
    Free();
}

int CDspLimiter::Allocate()
{
    if (m_allocated) {
        return 1;
    }
    for (int c = 0; c < kMaxChannels; ++c) {
        if (m_input[c] == nullptr) {
            m_input[c] = static_cast<float*>(ExAllocatePoolWithTag(NonPagedPool, kBufferBytes, kPoolTag));
            if (m_input[c] == nullptr)
                return 0;
        }
    }
    m_allocated = 1;
    Reset();
    return 1;
}

void CDspLimiter::Free()
{
    for (int c = 0; c < kMaxChannels; ++c) {
        if (m_input[c] != nullptr)
            ExFreePoolWithTag(m_input[c], kPoolTag);
        m_input[c] = nullptr;
    }
    m_allocated = 0;
}

void CDspLimiter::SetFormat(const WAVEFORMATEXTENSIBLE* format)
{
    Reset();
    if (format != nullptr) {
        m_format = *format;
    }
}

void CDspLimiter::Reset()
{
    if (!m_allocated) {
        return;
    }
    for (int c = 0; c < kMaxChannels; ++c) {
        m_fastRise[c] = 1;
        kitZero_32f(m_input[c], 2 * kBlock);
        // The two blocks that leave first are the cleared halves: silence (+0), whatever the gain.
        m_ramps[c] = {kFlat, 0.0f, 0.0f, 0.0f};
        ClearExtremes(c);
    }
    memset(m_heldPeaks, 0, sizeof(m_heldPeaks));
    memset(m_history, 0, sizeof(m_history));
    m_half = m_position = m_historyPosition = 0;
}

void CDspLimiter::SetMode(LONG mode)
{
    m_mode = mode;
    for (int c = 0; c < kMaxChannels; ++c)
        m_fastRise[c] = 1;
}

void CDspLimiter::SetThreshold(float threshold)
{
    m_threshold = threshold;
    for (int c = 0; c < kMaxChannels; ++c)
        m_fastRise[c] = 1;
}

void CDspLimiter::SetMaxGain(float ceiling)
{
    for (int c = 0; c < kMaxChannels; ++c) {
        m_ceilings[c] = ceiling;
        if (m_mode == 0)
            m_fastRise[c] = 1;
    }
}

// Streams never give more than 8 channels; a format that claims more is limited on its first 8.
int CDspLimiter::Channels() const
{
    int channels = m_format.Format.nChannels;
    return channels > kMaxChannels ? kMaxChannels : channels;
}

// Frames [first, first + k) of one channel's arriving block, in one pass: the sample two blocks older leaves its
// cell gained into the caller's buffer, the caller's sample takes the cell and joins the arriving block's running
// extremes (max and min are exact, so lanes give the same peak as one pass over the block would).
template <int kKind>
void CDspLimiter::Stream(float* __restrict io, float* __restrict cells, int first, int k, int channel)
{
    const Ramp& r = m_ramps[channel];
    Extremes& e = m_extremes[channel];
    const CFloat4 g = Splat4(r.g), d = Splat4(r.d), T = Splat4(r.T);
    CFloat4 index = {(float)first, (float)(first + 1), (float)(first + 2), (float)(first + 3)};
    CFloat4 hi = Load4(e.hi), lo = Load4(e.lo);
    CMask4 bad = Load4(e.bad);
    int j = 0;
#pragma GCC unroll 2
    for (; j + 4 <= k; j += 4) {
        CFloat4 x = Load4(io + j);
        const CFloat4 y = Load4(cells + j);
        Store4(cells + j, x);
        // A non-finite x leaves hi or lo wrong for a while, but also marks bad, which then decides the peak.
        hi = hi > x ? hi : x;
        lo = lo < x ? lo : x;
        CFloat4 gi = g;
        if (kKind == kRise) {
            gi = g + index * d;
            gi = gi < T ? gi : T;
        } else if (kKind == kFall) {
            gi = g - index * d;
            gi = gi > T ? gi : T;
        } else if (kKind == kShared) {
            gi = Load4(m_curve + first + j);
        }
        Store4(io + j, gi * y);
        // x - x is a zero (either sign) for finite x, a NaN for infinities and NaN: its bits beyond the sign mark
        // the lane.
        x -= x;
        bad |= (CMask4)x;
        index += 4.0f;
    }
    for (; j < k; ++j) {
        const float x = io[j], y = cells[j];
        cells[j] = x;
        hi[0] = hi[0] > x ? hi[0] : x;
        lo[0] = lo[0] < x ? lo[0] : x;
        const float finite = x - x;
        int bits;
        memcpy(&bits, &finite, sizeof(bits));
        bad[0] |= bits;
        float gi = r.g;
        if (kKind == kRise) {
            gi = r.g + (float)(first + j) * r.d;
            gi = gi < r.T ? gi : r.T;
        } else if (kKind == kFall) {
            gi = r.g - (float)(first + j) * r.d;
            gi = gi > r.T ? gi : r.T;
        } else if (kKind == kShared) {
            gi = m_curve[first + j];
        }
        io[j] = gi * y;
    }
    Store4(e.hi, hi);
    Store4(e.lo, lo);
    Store4(e.bad, bad);
}

// For channels first .. first + 3: the larger of |largest| and |smallest| sample of the block just completed,
// full scale (1.0) for a channel whose block held a non-finite sample; clears their extremes for the next block.
// Each channel's four lanes fold into one lane of the result (max and or are exact in any order).
CFloat4 CDspLimiter::TakePeaks(int first)
{
    const CMask4 magnitude = {0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF};
    CFloat4 m[4];
    CMask4 bad[4];
    for (int i = 0; i < 4; ++i) {
        const Extremes& e = m_extremes[first + i];
        const CFloat4 hi = (CFloat4)((CMask4)Load4(e.hi) & magnitude);
        const CFloat4 lo = (CFloat4)((CMask4)Load4(e.lo) & magnitude);
        m[i] = hi > lo ? hi : lo;
        bad[i] = Load4(e.bad) & magnitude;
        ClearExtremes(first + i);
    }
    // Lanes (a0 a2, b0 b2, a1 a3, b1 b3) folded, then the halves of two such pairs.
    CFloat4 m01 = __builtin_shufflevector(m[0], m[1], 0, 4, 1, 5),
            h01 = __builtin_shufflevector(m[0], m[1], 2, 6, 3, 7);
    CFloat4 m23 = __builtin_shufflevector(m[2], m[3], 0, 4, 1, 5),
            h23 = __builtin_shufflevector(m[2], m[3], 2, 6, 3, 7);
    m01 = m01 > h01 ? m01 : h01;
    m23 = m23 > h23 ? m23 : h23;
    const CFloat4 f = __builtin_shufflevector(m01, m23, 0, 1, 4, 5), g = __builtin_shufflevector(m01, m23, 2, 3, 6, 7);
    const CFloat4 peaks = f > g ? f : g;
    const CMask4 b01 =
        __builtin_shufflevector(bad[0], bad[1], 0, 4, 1, 5) | __builtin_shufflevector(bad[0], bad[1], 2, 6, 3, 7);
    const CMask4 b23 =
        __builtin_shufflevector(bad[2], bad[3], 0, 4, 1, 5) | __builtin_shufflevector(bad[2], bad[3], 2, 6, 3, 7);
    const CMask4 anyBad = __builtin_shufflevector(b01, b23, 0, 1, 4, 5) | __builtin_shufflevector(b01, b23, 2, 3, 6, 7);
    return anyBad == CMask4{} ? peaks : Splat4(1.0f);
}

// Stored as whole vectors, as the stream loop loads them.
void CDspLimiter::ClearExtremes(int channel)
{
    Extremes& e = m_extremes[channel];
    Store4(e.hi, Splat4(-INFINITY));
    Store4(e.lo, Splat4(INFINITY));
    Store4(e.bad, CMask4{});
}

void CDspLimiter::Process(float* const* channels, ULONG frames)
{
    if (!m_allocated || channels == nullptr) {
        return;
    }
    const int count = Channels();
    for (int c = 0; c < count; ++c) {
        if (channels[c] == nullptr)
            return;
    }
    ULONG offset = 0;
    while (offset < frames) {
        const ULONG k = frames - offset < kBlock - m_position ? frames - offset : kBlock - m_position;
        const int arriving = (int)(m_half + 1) % 2;
        for (int c = 0; c < count; ++c) {
            float* io = channels[c] + offset;
            float* cells = m_input[c] + arriving * kBlock + m_position;
            switch (m_ramps[c].kind) {
            case kRise:
                Stream<kRise>(io, cells, (int)m_position, (int)k, c);
                break;
            case kFall:
                Stream<kFall>(io, cells, (int)m_position, (int)k, c);
                break;
            case kShared:
                Stream<kShared>(io, cells, (int)m_position, (int)k, c);
                break;
            default:
                Stream<kFlat>(io, cells, (int)m_position, (int)k, c);
                break;
            }
        }
        m_position += k;
        if (m_position == kBlock) {
            DecideGains();
            m_position = 0;
            m_half ^= 1;
        }
        offset += k;
    }
}

// Targets from the block just completed: the hold covers its own peak and the 19 blocks before it. A non-finite
// peak counts as full scale, so one bad sample cannot leave the gain non-finite for good. Then the ramp of the
// older block, which leaves during the next block, towards the smallest target of all channels.
void CDspLimiter::DecideGains()
{
    const int count = Channels();
    const ULONG p = m_historyPosition;
    if (count == 0) {
        m_historyPosition = (p + 1) % kHistory;
        return;
    }
    // All eight channels at once, four to a vector; lanes past the format's channels are worked out on
    // stand-ins and dropped (their history stays 0).
    const CMask4 index = {0, 1, 2, 3};
    const CFloat4 zero = {};
    CFloat4 peaks[2], held[2];
    for (int h = 0; h < 2; ++h) {
        const CMask4 used = index + 4 * h < count;
        peaks[h] = used ? TakePeaks(4 * h) : zero;
        held[h] = peaks[h];
    }
    // The hold: the new peaks (from registers, not read back from the row about to be written) and the
    // previous 19 rows. Peaks are finite and not negative, so any order of the comparisons gives the same value.
    for (int i = 1; i < kHoldWindow; ++i) {
        const ULONG row = (p + kHistory - (ULONG)i) % kHistory;
        for (int h = 0; h < 2; ++h) {
            const CFloat4 x = Load4(m_history[row] + 4 * h);
            held[h] = x > held[h] ? x : held[h];
        }
    }
    float targets[kMaxChannels], heldPeaks[kMaxChannels];
    const CFloat4 threshold = Splat4(m_threshold);
    for (int h = 0; h < 2; ++h) {
        Store4(m_history[p] + 4 * h, peaks[h]);
        Store4(heldPeaks + 4 * h, held[h]);
        // The division rounds each lane as the single-value form would.
        const CFloat4 ceiling = Load4(m_ceilings + 4 * h);
        CFloat4 target = threshold >= ceiling * held[h] ? ceiling : threshold / held[h];
        target = target < zero ? zero : target;
        Store4(targets + 4 * h, target);
    }
    m_historyPosition = (p + 1) % kHistory;
    for (int c = 0; c < count; ++c)
        m_heldPeaks[c] = heldPeaks[c];
    float T = targets[0];
    for (int c = 0; c < count; ++c) {
        m_targets[c] = targets[c];
        T = targets[c] < T ? targets[c] : T;
    }

    // Frame i uses g + i x d clamped at the target, the same ramp as stepping g by d each frame, without a
    // loop-carried dependency. A channel with the gain and rise speed of the one before it gets its ramp.
    float previousGain = 0.0f;
    for (int c = 0; c < count; ++c) {
        const float g = m_gains[c];
        Ramp& r = m_ramps[c];
        if (c > 0 && memcmp(&g, &previousGain, sizeof(g)) == 0 && m_fastRise[c] == m_fastRise[c - 1]) {
            r = m_ramps[c - 1];
            m_gains[c] = m_gains[c - 1];
            m_fastRise[c - 1] = 0;
            continue;
        }
        if (c > 0)
            m_fastRise[c - 1] = 0;
        previousGain = g;
        r.g = g;
        r.T = T;
        r.d = 0.0f;
        r.kind = kFlat;
        float end = g;
        if (T > g) {
            float d = (T - g) / (m_fastRise[c] ? (float)kBlock : (float)kSlowRise);
            d = d > g * kMinStepFraction ? d : g * kMinStepFraction;
            r.kind = kRise;
            r.d = d;
            end = g + (float)kBlock * d;
            end = end < T ? end : T;
        } else if (T < g) {
            float d = (g - T) / (float)kBlock;
            d = d > g * kMinStepFraction ? d : g * kMinStepFraction;
            r.kind = kFall;
            r.d = d;
            end = g - (float)kBlock * d;
            end = end > T ? end : T;
        }
        m_gains[c] = end;
    }
    m_fastRise[count - 1] = 0;
    ShareRamps();
}

// Writes channel 0's rise or fall into m_curve, the same values its stream loop computes, and points every
// channel with the very same ramp (all four values, bit for bit) at it.
void CDspLimiter::ShareRamps()
{
    const Ramp r = m_ramps[0];
    if (r.kind != kRise && r.kind != kFall) {
        return;
    }
    const CFloat4 g = Splat4(r.g), d = Splat4(r.d), T = Splat4(r.T);
    CFloat4 index = {0.0f, 1.0f, 2.0f, 3.0f};
    static_assert(kBlock % 4 == 0, "the curve is whole vectors");
    for (int j = 0; j < kBlock; j += 4) {
        CFloat4 gi;
        if (r.kind == kRise) {
            gi = g + index * d;
            gi = gi < T ? gi : T;
        } else {
            gi = g - index * d;
            gi = gi > T ? gi : T;
        }
        Store4(m_curve + j, gi);
        index += 4.0f;
    }
    const int count = Channels();
    for (int c = 0; c < count; ++c) {
        const Ramp& o = m_ramps[c];
        if (o.kind == r.kind && memcmp(&o.g, &r.g, sizeof(float)) == 0 && memcmp(&o.d, &r.d, sizeof(float)) == 0
            && memcmp(&o.T, &r.T, sizeof(float)) == 0) {
            m_ramps[c].kind = kShared;
        }
    }
}
