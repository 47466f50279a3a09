// CDspLimiter: block buffering, the gain decision and the gain stage.
#include "driver/effects/DspLimiter.h"

#include "driver/host/Pool.h"
#include "driver/kit/Kit.h"

#include <cmath>
#include <cstring>

namespace {

const float kMinStepFraction = 1.1920929e-07f;  // 2^-23: the smallest gain step per frame, relative to the gain
const ULONG kBufferBytes = 2 * CDspLimiter::kBlock * sizeof(float);

// The larger of |largest| and |smallest| sample of a block, in one pass over two vectors of four lanes (the
// compiler's vector type; max and min are exact, so the grouping gives the same answer). x - x is 0 for finite
// samples and NaN otherwise, so the lanes' sums of it tell whether the block held a non-finite sample; then the
// peak is full scale (1.0).
typedef float CFloat4 __attribute__((vector_size(16)));

inline CFloat4 Load4(const float* p)
{
    CFloat4 v;
    memcpy(&v, p, sizeof(v));
    return v;
}

float BlockPeak(const float* block)
{
    CFloat4 hi0 = Load4(block), hi1 = Load4(block + 4);
    CFloat4 lo0 = hi0, lo1 = hi1;
    CFloat4 bad0 = {}, bad1 = {};
    for (int i = 0; i < CDspLimiter::kBlock; i += 8) {
        const CFloat4 x0 = Load4(block + i), x1 = Load4(block + i + 4);
        hi0 = x0 > hi0 ? x0 : hi0;
        hi1 = x1 > hi1 ? x1 : hi1;
        lo0 = x0 < lo0 ? x0 : lo0;
        lo1 = x1 < lo1 ? x1 : lo1;
        bad0 += x0 - x0;
        bad1 += x1 - x1;
    }
    float peak = 0.0f, check = 0.0f;
    for (int j = 0; j < 4; ++j) {
        const float values[4] = {std::fabs(hi0[j]), std::fabs(hi1[j]), std::fabs(lo0[j]), std::fabs(lo1[j])};
        for (float v : values) peak = v > peak ? v : peak;
        check += bad0[j] + bad1[j];
    }
    return check == 0.0f ? peak : 1.0f;
}

}  // namespace

CDspLimiter::CDspLimiter()
{
    memset(&m_format, 0, sizeof(m_format));
    for (int c = 0; c < kMaxChannels; ++c) {
        m_block[c] = m_input[c] = m_output[c] = nullptr;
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
            if (m_input[c] == nullptr) return 0;
        }
        if (m_output[c] == nullptr) {
            m_output[c] = static_cast<float*>(ExAllocatePoolWithTag(NonPagedPool, kBufferBytes, kPoolTag));
            if (m_output[c] == nullptr) return 0;
        }
    }
    m_allocated = 1;
    Reset();
    return 1;
}

void CDspLimiter::Free()
{
    for (int c = 0; c < kMaxChannels; ++c) {
        if (m_input[c] != nullptr) ExFreePoolWithTag(m_input[c], kPoolTag);
        if (m_output[c] != nullptr) ExFreePoolWithTag(m_output[c], kPoolTag);
        m_input[c] = m_output[c] = m_block[c] = nullptr;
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
        kitZero_32f(m_output[c], 2 * kBlock);
    }
    memset(m_heldPeaks, 0, sizeof(m_heldPeaks));
    memset(m_history, 0, sizeof(m_history));
    m_half = m_position = m_historyPosition = 0;
}

void CDspLimiter::SetMode(LONG mode)
{
    m_mode = mode;
    for (int c = 0; c < kMaxChannels; ++c) m_fastRise[c] = 1;
}

void CDspLimiter::SetThreshold(float threshold)
{
    m_threshold = threshold;
    for (int c = 0; c < kMaxChannels; ++c) m_fastRise[c] = 1;
}

void CDspLimiter::SetMaxGain(float ceiling)
{
    for (int c = 0; c < kMaxChannels; ++c) {
        m_ceilings[c] = ceiling;
        if (m_mode == 0) m_fastRise[c] = 1;
    }
}

// Streams never give more than 8 channels; a format that claims more is limited on its first 8.
int CDspLimiter::Channels() const
{
    int channels = m_format.Format.nChannels;
    return channels > kMaxChannels ? kMaxChannels : channels;
}

void CDspLimiter::Process(float* const* channels, ULONG frames)
{
    if (!m_allocated || channels == nullptr) {
        return;
    }
    const int count = Channels();
    float* caller[kMaxChannels];
    for (int c = 0; c < count; ++c) {
        caller[c] = channels[c];
        if (caller[c] == nullptr) return;
    }
    ULONG offset = 0;
    while (offset < frames) {
        const ULONG k = frames - offset < kBlock - m_position ? frames - offset : kBlock - m_position;
        const int inputHalf = (int)(m_half + 1) % 2;
        for (int c = 0; c < count; ++c) {
            kitCopy_32f(caller[c] + offset, m_input[c] + inputHalf * kBlock + m_position, (int)k);
        }
        if (m_position + k == kBlock) {
            DecideGains(inputHalf);
            ApplyGains((int)m_half, inputHalf);
        }
        for (int c = 0; c < count; ++c) {
            kitCopy_32f(m_output[c] + m_half * kBlock + m_position, caller[c] + offset, (int)k);
        }
        m_position += k;
        if (m_position == kBlock) {
            m_position = 0;
            m_half ^= 1;
        }
        offset += k;
    }
}

// Targets from the block just completed: the hold covers its own peak and the 19 blocks before it. A non-finite
// peak counts as full scale, so one bad sample cannot leave the gain non-finite for good.
void CDspLimiter::DecideGains(int inputHalf)
{
    const int count = Channels();
    const ULONG p = m_historyPosition;
    for (int c = 0; c < count; ++c) {
        const float peak = BlockPeak(m_input[c] + inputHalf * kBlock);
        m_history[c][p] = peak;
        // The window p-19 .. p, in one piece or, when it wraps, two.
        float held = peak;
        const int first = (int)p - (kHoldWindow - 1);
        if (first >= 0) {
            kitMax_32f(&m_history[c][first], kHoldWindow, &held);
        } else {
            float tail = 0.0f;
            kitMax_32f(&m_history[c][0], (int)p + 1, &held);
            kitMax_32f(&m_history[c][kHistory + first], -first, &tail);
            held = tail > held ? tail : held;
        }
        m_heldPeaks[c] = held;
        float target = m_threshold >= m_ceilings[c] * held ? m_ceilings[c] : m_threshold / held;
        m_targets[c] = target < 0.0f ? 0.0f : target;
    }
    m_historyPosition = (p + 1) % kHistory;
}

// The older input half, gained with a ramp towards the smallest target of all channels, into the output half
// read during the next block. Frame i uses g + i x d clamped at the target, the same ramp as stepping g by d
// each frame, without a loop-carried dependency.
void CDspLimiter::ApplyGains(int inputHalf, int outputHalf)
{
    const int count = Channels();
    if (count == 0) {
        return;
    }
    float T = m_targets[0];
    for (int c = 1; c < count; ++c) T = m_targets[c] < T ? m_targets[c] : T;

    for (int c = 0; c < count; ++c) {
        const float* __restrict in = m_input[c] + inputHalf * kBlock;
        float* __restrict out = m_output[c] + outputHalf * kBlock;
        m_block[c] = m_input[c] + inputHalf * kBlock;
        const float g = m_gains[c];
        float end = g;
        if (T > g) {
            float d = (T - g) / (m_fastRise[c] ? (float)kBlock : (float)kSlowRise);
            d = d > g * kMinStepFraction ? d : g * kMinStepFraction;
            for (int i = 0; i < kBlock; ++i) {
                float gi = g + (float)i * d;
                gi = gi < T ? gi : T;
                out[i] = gi * in[i];
            }
            end = g + (float)kBlock * d;
            end = end < T ? end : T;
        } else if (T < g) {
            float d = (g - T) / (float)kBlock;
            d = d > g * kMinStepFraction ? d : g * kMinStepFraction;
            for (int i = 0; i < kBlock; ++i) {
                float gi = g - (float)i * d;
                gi = gi > T ? gi : T;
                out[i] = gi * in[i];
            }
            end = g - (float)kBlock * d;
            end = end > T ? end : T;
        } else {
            kitMulC_32f(in, g, out, kBlock);
        }
        m_gains[c] = end;
        m_fastRise[c] = 0;
    }
}
