// CSurroundNetwork: format handling, the record parser and the network, run stage by stage over passes of up to
// kChunk frames (every stage of a pass is a loop over its frames, so the compiler vectorises all but the
// recursive high-pass sections).
#include "driver/effects/SurroundNetwork.h"

#include "driver/dsp/DspSupport.h"
#include "driver/effects/SurroundNetworkTables.h"
#include "driver/kit/Kit.h"
#include "driver/kit/KitFloat4.h"

#include <emmintrin.h>

#include <cmath>
#include <cstring>

// One record, read into named values.
struct CSurroundNetwork::Params
{
    int K;
    int D[4];
    const float* damping[4];
    float gR, gBR, gL, gBL, gSL, gC3, gSR, gC4;
    float b0, b1, b2, a1, a2;
    float fC, fL, f4, fR, f1, fSL, fSR, fBL, f2, fBR, f3;
    float w[12];
    int N[7];
    const float* c[7];
    float sL[7], sR[7];
    float hL[5][3], hR[5][3];  // sum, centre, front, side, back
    float M[4][4];
    int top[4];  // ring cell, relative to the write position, where line k's newest value goes
};

namespace {

class CRecordReader
{
public:
    CRecordReader(const float* values, ULONG count) : m_values(values), m_count(count) {}
    bool Take(ULONG n, const float** out)
    {
        if (m_values == nullptr || m_next + n > m_count) {
            m_ok = false;
            return false;
        }
        *out = m_values + m_next;
        m_next += n;
        return true;
    }
    float One()
    {
        const float* v = nullptr;
        return Take(1, &v) ? *v : 0.0f;
    }
    bool Finished() const { return m_ok && m_next == m_count; }
    bool Ok() const { return m_ok; }

private:
    const float* m_values;
    ULONG m_count;
    ULONG m_next = 0;
    bool m_ok = true;
};

ULONG RateCode(ULONG sampleRate)
{
    for (ULONG i = 0; i < g_surroundRateCount; ++i) {
        if (g_surroundRates[i].sampleRate == sampleRate)
            return g_surroundRates[i].rateCode;
    }
    return 1;
}

bool HasRecord(ULONG code)
{
    return code < (ULONG)kSurroundRateCodes && g_surroundRecords[code].values != nullptr;
}

// Splits frames [0, m) of a pass into runs in which none of the given ring windows wraps: calls
// run(pointers, first, count) with each window's cell for frame `first`.
template <int Count, class Run>
void ForRingRuns(float* ring, ULONG length, const ULONG* starts, int m, Run&& run)
{
    int j = 0;
    while (j < m) {
        float* at[Count];
        int end = m;
        for (int t = 0; t < Count; ++t) {
            const ULONG cell = (starts[t] + (ULONG)j) % length;
            at[t] = ring + cell;
            const ULONG left = length - cell;
            if (left < (ULONG)(end - j))
                end = j + (int)left;
        }
        run(at, j, end - j);
        j = end;
    }
}

// Left to 16 bits: values from 1 - 2^-16 up become 32767, below -(1 - 2^-16) -32768, the rest round half up
// (65536.5 + 32768 v truncated, low 16 bits); the result is back at full scale. A non-finite value gives 0.
// Written with truncation and compares only, so the loop vectorises: s = i + f with i = trunc(s) and f exact,
// and floor(s + 0.5) = i + (f >= 0.5) - (f < -0.5).
inline float ToSixteenBits(float v)
{
    const float finite = v - v;  // 0 for finite values, NaN for infinities and NaN
    v = finite == 0.0f ? v : 0.0f;
    v = v >= 0.9999847412109375f ? 0.999969482421875f : v;
    v = v < -0.9999847412109375f ? -1.0f : v;
    const float scaled = v * 32768.0f;
    const int whole = (int)scaled;
    const float fraction = scaled - (float)whole;
    const int rounded = whole + (fraction >= 0.5f ? 1 : 0) - (fraction < -0.5f ? 1 : 0);
    return (float)rounded * (1.0f / 32768.0f);
}

// ToSixteenBits on four values. After the finite mask no value is NaN, so the ends are a min and a max:
// clamping to [-1, 32767/32768] first gives the same results, every value rounding past them being beyond them.
inline __m128 ToSixteenBits4(__m128 v)
{
    const __m128 zero = _mm_setzero_ps();
    v = _mm_and_ps(v, _mm_cmpeq_ps(_mm_sub_ps(v, v), zero));
    v = _mm_max_ps(_mm_min_ps(v, _mm_set1_ps(0.999969482421875f)), _mm_set1_ps(-1.0f));
    const __m128 scaled = _mm_mul_ps(v, _mm_set1_ps(32768.0f));
    const __m128i whole = _mm_cvttps_epi32(scaled);
    const __m128 fraction = _mm_sub_ps(scaled, _mm_cvtepi32_ps(whole));
    // The compare masks are -1 where true.
    const __m128i up = _mm_castps_si128(_mm_cmpge_ps(fraction, _mm_set1_ps(0.5f)));
    const __m128i down = _mm_castps_si128(_mm_cmplt_ps(fraction, _mm_set1_ps(-0.5f)));
    const __m128i rounded = _mm_add_epi32(_mm_sub_epi32(whole, up), down);
    return _mm_mul_ps(_mm_cvtepi32_ps(rounded), _mm_set1_ps(1.0f / 32768.0f));
}

using kitvec::CFloat4;
using kitvec::Load4;
using kitvec::Splat4;
using kitvec::Store4;

inline void IntoSums(float* sumL, float* sumR, CFloat4 g, CFloat4 sL, CFloat4 sR)
{
    Store4(sumL, Load4(sumL) + g * sL);
    Store4(sumR, Load4(sumR) + g * sR);
}

// sumL[j] += G[j] x sL and sumR[j] += G[j] x sR, G[j] = sum over k = 1..N of c[k - 1] x u[j - 2k] (u indexed
// from the pass's first frame), each G summed in tap order. 32 outputs at a time are eight independent vector
// sums (the compiler's vector type, four floats each), enough to keep the adders busy, and go into the sums
// from registers. The rest of a pass goes one output at a time.
void EvenTapFirIntoSums(const float* __restrict u, const float* __restrict c, const float (*__restrict vc)[4], int N,
                        float sL, float sR, float* __restrict sumL, float* __restrict sumR, int m)
{
    const CFloat4 vL = Splat4(sL), vR = Splat4(sR);
    int j0 = 0;
    for (; j0 + 32 <= m; j0 += 32) {
        CFloat4 a0 = {}, a1 = {}, a2 = {}, a3 = {}, a4 = {}, a5 = {}, a6 = {}, a7 = {};
        for (int k = 1; k <= N; ++k) {
            const CFloat4 vk = Load4(vc[k - 1]);
            const float* src = u + j0 - 2 * k;
            // Opaque to the optimiser: left alone, it carries the loads that the next taps repeat across
            // iterations and spills them to the stack, which costs more than loading again.
            __asm__("" : "+r"(src));
            a0 += vk * Load4(src);
            a1 += vk * Load4(src + 4);
            a2 += vk * Load4(src + 8);
            a3 += vk * Load4(src + 12);
            a4 += vk * Load4(src + 16);
            a5 += vk * Load4(src + 20);
            a6 += vk * Load4(src + 24);
            a7 += vk * Load4(src + 28);
        }
        IntoSums(sumL + j0, sumR + j0, a0, vL, vR);
        IntoSums(sumL + j0 + 4, sumR + j0 + 4, a1, vL, vR);
        IntoSums(sumL + j0 + 8, sumR + j0 + 8, a2, vL, vR);
        IntoSums(sumL + j0 + 12, sumR + j0 + 12, a3, vL, vR);
        IntoSums(sumL + j0 + 16, sumR + j0 + 16, a4, vL, vR);
        IntoSums(sumL + j0 + 20, sumR + j0 + 20, a5, vL, vR);
        IntoSums(sumL + j0 + 24, sumR + j0 + 24, a6, vL, vR);
        IntoSums(sumL + j0 + 28, sumR + j0 + 28, a7, vL, vR);
    }
    for (; j0 < m; ++j0) {
        float acc = 0.0f;
        for (int k = 1; k <= N; ++k)
            acc += c[k - 1] * u[j0 - 2 * k];
        sumL[j0] += acc * sL;
        sumR[j0] += acc * sR;
    }
}

// line[j] = sum over t of damping[t] x taps[t][j], in tap order from 0, for taps that do not wrap within the
// frames given.
const int kMaxDampingTaps = 4;

template <int K>
void LineFromRing(float* const* taps, const float* damping, float* __restrict line, int m)
{
    CFloat4 vd[K];
    for (int t = 0; t < K; ++t)
        vd[t] = Splat4(damping[t]);
    int j = 0;
    for (; j + 4 <= m; j += 4) {
        CFloat4 acc = {};
        for (int t = 0; t < K; ++t)
            acc += Load4(taps[t] + j) * vd[t];
        Store4(line + j, acc);
    }
    for (; j < m; ++j) {
        float acc = 0.0f;
        for (int t = 0; t < K; ++t)
            acc += taps[t][j] * damping[t];
        line[j] = acc;
    }
}

// v_k = sum over l of M_kl x S_l, S_l = line_l + y_l, for frames first .. first + m - 1 of the pass, straight into
// the ring cells of the four lines (none wrapping within those frames).
void Feedback(const float (*M)[4], const float (*y)[2 + CSurroundNetwork::kChunk],
              const float (*lines)[CSurroundNetwork::kChunk], float* const* cells, int first, int m)
{
    const float* __restrict y0 = y[0] + 2 + first;
    const float* __restrict y1 = y[1] + 2 + first;
    const float* __restrict y2 = y[2] + 2 + first;
    const float* __restrict y3 = y[3] + 2 + first;
    const float* __restrict l0 = lines[0] + first;
    const float* __restrict l1 = lines[1] + first;
    const float* __restrict l2 = lines[2] + first;
    const float* __restrict l3 = lines[3] + first;
    float* __restrict v0 = cells[0];
    float* __restrict v1 = cells[1];
    float* __restrict v2 = cells[2];
    float* __restrict v3 = cells[3];
    const float m00 = M[0][0], m01 = M[0][1], m02 = M[0][2], m03 = M[0][3];
    const float m10 = M[1][0], m11 = M[1][1], m12 = M[1][2], m13 = M[1][3];
    const float m20 = M[2][0], m21 = M[2][1], m22 = M[2][2], m23 = M[2][3];
    const float m30 = M[3][0], m31 = M[3][1], m32 = M[3][2], m33 = M[3][3];
    for (int j = 0; j < m; ++j) {
        const float s0 = l0[j] + y0[j], s1 = l1[j] + y1[j], s2 = l2[j] + y2[j], s3 = l3[j] + y3[j];
        v0[j] = m00 * s0 + m01 * s1 + m02 * s2 + m03 * s3;
        v1[j] = m10 * s0 + m11 * s1 + m12 * s2 + m13 * s3;
        v2[j] = m20 * s0 + m21 * s1 + m22 * s2 + m23 * s3;
        v3[j] = m30 * s0 + m31 * s1 + m32 * s2 + m33 * s3;
    }
}

}  // namespace

// Reads a record and checks it against the ring it has to fit in.
bool CSurroundNetwork::ParseRecord(ULONG code, Params& p)
{
    if (!HasRecord(code))
        return false;
    const SurroundRecord& r = g_surroundRecords[code];
    CRecordReader in(r.values, r.count);
    p.K = (int)g_surroundDampingTaps[code];
    if (p.K < 1 || p.K > kMaxDampingTaps)
        return false;
    const float* v = nullptr;
    for (int k = 0; k < 4; ++k) {
        p.D[k] = (int)in.One();
        if (!in.Take((ULONG)p.K, &p.damping[k]))
            return false;
    }
    if (!in.Take(8, &v))
        return false;
    p.gR = v[0], p.gBR = v[1], p.gL = v[2], p.gBL = v[3], p.gSL = v[4], p.gC3 = v[5], p.gSR = v[6], p.gC4 = v[7];
    if (!in.Take(5, &v))
        return false;
    p.b0 = v[0], p.b1 = v[1], p.b2 = v[2], p.a1 = v[3], p.a2 = v[4];
    if (!in.Take(11, &v))
        return false;
    p.fC = v[0], p.fL = v[1], p.f4 = v[2], p.fR = v[3], p.f1 = v[4], p.fSL = v[5], p.fSR = v[6], p.fBL = v[7];
    p.f2 = v[8], p.fBR = v[9], p.f3 = v[10];
    if (!in.Take(12, &v))
        return false;
    memcpy(p.w, v, sizeof(p.w));
    for (int i = 0; i < 7; ++i) {
        p.N[i] = (int)in.One();
        if (p.N[i] < 0 || p.N[i] > CSurroundNetwork::kMaxGroupTaps || !in.Take((ULONG)p.N[i], &p.c[i]))
            return false;
    }
    if (!in.Take(14, &v))
        return false;
    memcpy(p.sL, v, sizeof(p.sL));
    memcpy(p.sR, v + 7, sizeof(p.sR));
    if (!in.Take(30, &v))
        return false;
    memcpy(p.hL, v, sizeof(p.hL));
    memcpy(p.hR, v + 15, sizeof(p.hR));
    // Line k keeps its values at lags 0 .. D_k + K (its write distance), in a region just above line k - 1's.
    ULONG span = 0;
    for (int k = 0; k < 4; ++k) {
        if (!in.Take(4, &v))
            return false;
        memcpy(p.M[k], v, sizeof(p.M[k]));
        const int distance = (int)in.One();
        if (p.D[k] < CSurroundNetwork::kChunk || distance != p.D[k] + p.K)
            return false;
        span += (ULONG)distance + 1;
        p.top[k] = (int)span - 1;
    }
    return in.Finished() && span <= g_surroundRingLengths[code];
}

void CSurroundNetwork::Init()
{
    m_activeRate = m_activeChannels = m_pendingRate = m_pendingChannels = 0;
    m_ringLength = g_surroundRingLengths[0];
    m_ringStart = m_ring;
    m_writePosition = m_ring;
    ClearState();
}

void CSurroundNetwork::SetFormat(ULONG sampleRate, ULONG channelCodeMinusOne)
{
    m_pendingChannels = channelCodeMinusOne;
    m_pendingRate = RateCode(sampleRate);
}

bool CSurroundNetwork::IsSupported() const
{
    return HasRecord(m_pendingRate) && m_pendingChannels < 8;
}

void CSurroundNetwork::Update()
{
    if (!IsSupported()) {
        m_pendingRate = m_activeRate;
        m_pendingChannels = m_activeChannels;
        return;
    }
    m_activeRate = m_pendingRate;
    m_activeChannels = m_pendingChannels;
    m_writePosition = m_ringStart;
    m_ringLength = g_surroundRingLengths[m_activeRate];
    ClearState();
}

void CSurroundNetwork::Reset()
{
    // Every rate code a format can give has a ring; the check keeps a corrupted code from sizing the ring.
    if (HasRecord(m_pendingRate)) {
        m_activeRate = m_pendingRate;
    }
    m_ringLength = g_surroundRingLengths[m_activeRate];
    m_writePosition = m_ringStart;
    ClearState();
}

void CSurroundNetwork::ClearState()
{
    memset(m_ring, 0, sizeof(m_ring));
    memset(m_x, 0, sizeof(m_x));
    memset(m_y, 0, sizeof(m_y));
    memset(m_feeds, 0, sizeof(m_feeds));
    memset(m_sums, 0, sizeof(m_sums));
    memset(m_u, 0, sizeof(m_u));
    memset(m_zero, 0, sizeof(m_zero));
}

void CSurroundNetwork::Process(float* const* inputs, float* const* outputs, ULONG frames)
{
    if (m_pendingRate != m_activeRate || m_pendingChannels != m_activeChannels) {
        Update();
    }
    if (inputs == nullptr || outputs == nullptr || outputs[0] == nullptr || outputs[1] == nullptr) {
        DSP_ASSERT(inputs != nullptr && outputs != nullptr);
        return;
    }
    Params p;
    if (!ParseRecord(m_activeRate, p)) {
        DSP_ASSERT(!"surround record does not fit its ring");
        return;
    }
    // The groups' taps as vectors of four equal values, so the tap loop loads them whole.
    for (int i = 0; i < 7; ++i) {
        for (int k = 0; k < p.N[i]; ++k) {
            for (int lane = 0; lane < 4; ++lane)
                m_groupTaps[i][k][lane] = p.c[i][k];
        }
    }
    const int used = m_activeChannels == 7 ? 8 : (m_activeChannels == 5 ? 6 : 0);
    for (int c = 0; c < used; ++c) {
        if (inputs[c] == nullptr) {
            DSP_ASSERT(inputs[c] != nullptr);
            return;
        }
    }
    ULONG done = 0;
    while (done < frames) {
        const int m = frames - done < (ULONG)kChunk ? (int)(frames - done) : kChunk;
        const float* in[8];
        for (int c = 0; c < 8; ++c)
            in[c] = c < used ? inputs[c] + done : m_zero;
        float* out[2] = {outputs[0] + done, outputs[1] + done};
        ProcessChunk(p, in, out, m);
        done += (ULONG)m;
    }
}

// One pass: the stages in the order they feed one another. The stages read and write the members' histories
// and per-pass scratch.
void CSurroundNetwork::ProcessChunk(const Params& p, const float* const* in, float* const* out, int m)
{
    const ULONG w0 = (ULONG)(m_writePosition - m_ringStart);
    DelayLineOutputs(p, w0, m);
    InputSections(p, in, m);
    Feeds(p, in, m);
    GroupSums(p, m);
    OutputStages(p, out, m);
    FeedbackIntoRing(p, w0, m);
    KeepHistories(w0, m);
}

// Delay-line outputs: line_k[j] = sum over t of damping_kt x v_k[n_j - D_k - t], frame j anchored at w0 + 1 + j;
// line k's value at lag L sits at cell (anchor + top_k - L) mod length.
void CSurroundNetwork::DelayLineOutputs(const Params& p, ULONG w0, int m)
{
    const ULONG length = m_ringLength;
    for (int k = 0; k < 4; ++k) {
        ULONG starts[kMaxDampingTaps];
        for (int t = 1; t <= p.K; ++t) {
            starts[t - 1] = (w0 + 1 + (ULONG)p.top[k] + length - (ULONG)(p.D[k] + t)) % length;
        }
        float* line = m_lines[k];
        const float* damping = p.damping[k];
        switch (p.K) {
        case 1:
            ForRingRuns<1>(m_ringStart, length, starts, m,
                           [&](float* const* at, int j, int n) { LineFromRing<1>(at, damping, line + j, n); });
            break;
        case 2:
            ForRingRuns<2>(m_ringStart, length, starts, m,
                           [&](float* const* at, int j, int n) { LineFromRing<2>(at, damping, line + j, n); });
            break;
        case 3:
            ForRingRuns<3>(m_ringStart, length, starts, m,
                           [&](float* const* at, int j, int n) { LineFromRing<3>(at, damping, line + j, n); });
            break;
        default:
            ForRingRuns<4>(m_ringStart, length, starts, m,
                           [&](float* const* at, int j, int n) { LineFromRing<4>(at, damping, line + j, n); });
            break;
        }
    }
}

// The front pair with the LFE, the four input sections, and the feed-forward half of their high-pass.
void CSurroundNetwork::InputSections(const Params& p, const float* const* in, int m)
{
    const float* L = in[0];
    const float* R = in[1];
    const float* C = in[2];
    const float* LFE = in[3];
    const float* BL = in[4];
    const float* BR = in[5];
    const float* SL = in[6];
    const float* SR = in[7];
    float* Lp = m_front[0];
    float* Rp = m_front[1];
    for (int j = 0; j < m; ++j) {
        Lp[j] = L[j] + LFE[j];
        Rp[j] = R[j] + LFE[j];
    }

    float* x1 = m_x[0] + 2;
    float* x2 = m_x[1] + 2;
    float* x3 = m_x[2] + 2;
    float* x4 = m_x[3] + 2;
    for (int j = 0; j < m; ++j) {
        x1[j] = p.gR * Rp[j] + p.gBR * BR[j];
        x2[j] = p.gL * Lp[j] + p.gBL * BL[j];
        x3[j] = p.gSL * SL[j] + p.gC3 * C[j];
        x4[j] = p.gSR * SR[j] + p.gC4 * C[j];
    }
    // y = 2 (((b0 x + b1 x1 + b2 x2) + a1 y1) + a2 y2): the bracket of x terms for all frames here; the recursion,
    // with the factor 2 folded into each term (doubling is exact, so the sums are the same), runs in the output
    // stages: each frame waits on the one before, so it goes beside independent work, the four sections as the
    // lanes of one vector.
    for (int k = 0; k < 4; ++k) {
        const float* __restrict x = m_x[k] + 2;
        float* __restrict ff = m_y[k] + 2;
        for (int j = 0; j < m; ++j)
            ff[j] = 2.0f * (p.b0 * x[j] + p.b1 * x[j - 1] + p.b2 * x[j - 2]);
    }
}

// Feeds (kept: the output stages read them), and from them the filter-group inputs.
void CSurroundNetwork::Feeds(const Params& p, const float* const* in, int m)
{
    const float* C = in[2];
    const float* BL = in[4];
    const float* BR = in[5];
    const float* SL = in[6];
    const float* SR = in[7];
    const float* Lp = m_front[0];
    const float* Rp = m_front[1];
    float* __restrict Cf = m_feeds[0] + 2;
    float* __restrict FL = m_feeds[1] + 2;
    float* __restrict FR = m_feeds[2] + 2;
    float* __restrict SLf = m_feeds[3] + 2;
    float* __restrict SRf = m_feeds[4] + 2;
    float* __restrict BLf = m_feeds[5] + 2;
    float* __restrict BRf = m_feeds[6] + 2;
    const int H = kGroupHistory;
    // Coefficients in locals: the compiler cannot tell the record's floats from the stores below.
    const float fC = p.fC, fL = p.fL, f4 = p.f4, fR = p.fR, f1 = p.f1, fSL = p.fSL, fSR = p.fSR, fBL = p.fBL;
    const float f2 = p.f2, fBR = p.fBR, f3 = p.f3;
    const float w0 = p.w[0], w1 = p.w[1], w2 = p.w[2], w3 = p.w[3], w4 = p.w[4], w5 = p.w[5];
    const float w6 = p.w[6], w7 = p.w[7], w8 = p.w[8], w9 = p.w[9], w10 = p.w[10], w11 = p.w[11];
    const float* __restrict line1 = m_lines[0];
    const float* __restrict line2 = m_lines[1];
    const float* __restrict line3 = m_lines[2];
    const float* __restrict line4 = m_lines[3];
    float* __restrict u0 = m_u[0] + H;
    float* __restrict u1 = m_u[1] + H;
    float* __restrict u2 = m_u[2] + H;
    float* __restrict u3 = m_u[3] + H;
    float* __restrict u4 = m_u[4] + H;
    float* __restrict u5 = m_u[5] + H;
    float* __restrict u6 = m_u[6] + H;
    for (int j = 0; j < m; ++j) {
        const float c = fC * C[j];
        const float fl = fL * Lp[j] + f4 * line4[j];
        const float fr = fR * Rp[j] + f1 * line1[j];
        const float sl = fSL * SL[j];
        const float sr = fSR * SR[j];
        const float bl = fBL * BL[j] + f2 * line2[j];
        const float br = fBR * BR[j] + f3 * line3[j];
        Cf[j] = c;
        FL[j] = fl;
        FR[j] = fr;
        SLf[j] = sl;
        SRf[j] = sr;
        BLf[j] = bl;
        BRf[j] = br;
        u0[j] = c;
        u1[j] = w0 * fl + w1 * fr;
        u2[j] = w2 * fl + w3 * fr;
        u3[j] = w4 * sl + w5 * sr;
        u4[j] = w6 * sl + w7 * sr;
        u5[j] = w8 * bl + w9 * br;
        u6[j] = w10 * bl + w11 * br;
    }
}

// The groups: G_i[j] = sum over k of c_ik x u_i[j - 2k], into the two sums.
void CSurroundNetwork::GroupSums(const Params& p, int m)
{
    float* __restrict sumL = m_sums[0] + 2;
    float* __restrict sumR = m_sums[1] + 2;
    kitZero_32f(sumL, m);
    kitZero_32f(sumR, m);
    for (int i = 0; i < 7; ++i) {
        EvenTapFirIntoSums(m_u[i] + kGroupHistory, p.c[i], m_groupTaps[i], p.N[i], p.sL[i], p.sR[i], sumL, sumR, m);
    }
}

// The high-pass recursion, and beside it the output stages: five 3-tap filters per ear, then 16-bit precision.
void CSurroundNetwork::OutputStages(const Params& p, float* const* out, int m)
{
    const float* __restrict sumL = m_sums[0] + 2;
    const float* __restrict sumR = m_sums[1] + 2;
    const float* __restrict Cf = m_feeds[0] + 2;
    const float* __restrict FL = m_feeds[1] + 2;
    const float* __restrict FR = m_feeds[2] + 2;
    const float* __restrict SLf = m_feeds[3] + 2;
    const float* __restrict SRf = m_feeds[4] + 2;
    const float* __restrict BLf = m_feeds[5] + 2;
    const float* __restrict BRf = m_feeds[6] + 2;
    float* __restrict outL = out[0];
    float* __restrict outR = out[1];
    const float(*hL)[3] = p.hL;
    const float(*hR)[3] = p.hR;
    // The coefficients as vectors, set up once (the stores to the outputs may alias the record).
    CFloat4 vL[5][3], vR[5][3];
    for (int s = 0; s < 5; ++s) {
        for (int t = 0; t < 3; ++t) {
            vL[s][t] = Splat4(hL[s][t]);
            vR[s][t] = Splat4(hR[s][t]);
        }
    }
    const float A1 = 2.0f * p.a1, A2 = 2.0f * p.a2;
    float* __restrict y0 = m_y[0] + 2;
    float* __restrict y1 = m_y[1] + 2;
    float* __restrict y2 = m_y[2] + 2;
    float* __restrict y3 = m_y[3] + 2;
    const __m128 vA1 = _mm_set1_ps(A1), vA2 = _mm_set1_ps(A2);
    __m128 last = _mm_setr_ps(y0[-1], y1[-1], y2[-1], y3[-1]);
    __m128 before = _mm_setr_ps(y0[-2], y1[-2], y2[-2], y3[-2]);
    int j = 0;
    for (; j + 4 <= m; j += 4) {
        // High-pass: four frames of the four sections, transposed to frames in and back to sections out.
        __m128 f0 = _mm_loadu_ps(y0 + j), f1 = _mm_loadu_ps(y1 + j);
        __m128 f2 = _mm_loadu_ps(y2 + j), f3 = _mm_loadu_ps(y3 + j);
        _MM_TRANSPOSE4_PS(f0, f1, f2, f3);
        f0 = _mm_add_ps(_mm_add_ps(f0, _mm_mul_ps(vA1, last)), _mm_mul_ps(vA2, before));
        f1 = _mm_add_ps(_mm_add_ps(f1, _mm_mul_ps(vA1, f0)), _mm_mul_ps(vA2, last));
        f2 = _mm_add_ps(_mm_add_ps(f2, _mm_mul_ps(vA1, f1)), _mm_mul_ps(vA2, f0));
        f3 = _mm_add_ps(_mm_add_ps(f3, _mm_mul_ps(vA1, f2)), _mm_mul_ps(vA2, f1));
        before = f2;
        last = f3;
        _MM_TRANSPOSE4_PS(f0, f1, f2, f3);
        _mm_storeu_ps(y0 + j, f0);
        _mm_storeu_ps(y1 + j, f1);
        _mm_storeu_ps(y2 + j, f2);
        _mm_storeu_ps(y3 + j, f3);

        const CFloat4(*hL)[3] = vL;
        const CFloat4(*hR)[3] = vR;
        CFloat4 l = {}, r = {};
        l += hL[0][0] * Load4(sumL + j) + hL[0][1] * Load4(sumL + j - 1) + hL[0][2] * Load4(sumL + j - 2);
        r += hR[0][0] * Load4(sumR + j) + hR[0][1] * Load4(sumR + j - 1) + hR[0][2] * Load4(sumR + j - 2);
        l += hL[1][0] * Load4(Cf + j) + hL[1][1] * Load4(Cf + j - 1) + hL[1][2] * Load4(Cf + j - 2);
        r += hR[1][0] * Load4(Cf + j) + hR[1][1] * Load4(Cf + j - 1) + hR[1][2] * Load4(Cf + j - 2);
        l += hL[2][0] * Load4(FL + j) + hL[2][1] * Load4(FL + j - 1) + hL[2][2] * Load4(FL + j - 2);
        r += hR[2][0] * Load4(FR + j) + hR[2][1] * Load4(FR + j - 1) + hR[2][2] * Load4(FR + j - 2);
        l += hL[3][0] * Load4(SLf + j) + hL[3][1] * Load4(SLf + j - 1) + hL[3][2] * Load4(SLf + j - 2);
        r += hR[3][0] * Load4(SRf + j) + hR[3][1] * Load4(SRf + j - 1) + hR[3][2] * Load4(SRf + j - 2);
        l += hL[4][0] * Load4(BLf + j) + hL[4][1] * Load4(BLf + j - 1) + hL[4][2] * Load4(BLf + j - 2);
        r += hR[4][0] * Load4(BRf + j) + hR[4][1] * Load4(BRf + j - 1) + hR[4][2] * Load4(BRf + j - 2);
        _mm_storeu_ps(outL + j, ToSixteenBits4((__m128)l));
        _mm_storeu_ps(outR + j, ToSixteenBits4((__m128)r));
    }
    for (int t = j; t < m; ++t) {
        y0[t] = (y0[t] + A1 * y0[t - 1]) + A2 * y0[t - 2];
        y1[t] = (y1[t] + A1 * y1[t - 1]) + A2 * y1[t - 2];
        y2[t] = (y2[t] + A1 * y2[t - 1]) + A2 * y2[t - 2];
        y3[t] = (y3[t] + A1 * y3[t - 1]) + A2 * y3[t - 2];
    }
    for (; j < m; ++j) {
        float l = 0.0f, r = 0.0f;
        l += hL[0][0] * sumL[j] + hL[0][1] * sumL[j - 1] + hL[0][2] * sumL[j - 2];
        r += hR[0][0] * sumR[j] + hR[0][1] * sumR[j - 1] + hR[0][2] * sumR[j - 2];
        l += hL[1][0] * Cf[j] + hL[1][1] * Cf[j - 1] + hL[1][2] * Cf[j - 2];
        r += hR[1][0] * Cf[j] + hR[1][1] * Cf[j - 1] + hR[1][2] * Cf[j - 2];
        l += hL[2][0] * FL[j] + hL[2][1] * FL[j - 1] + hL[2][2] * FL[j - 2];
        r += hR[2][0] * FR[j] + hR[2][1] * FR[j - 1] + hR[2][2] * FR[j - 2];
        l += hL[3][0] * SLf[j] + hL[3][1] * SLf[j - 1] + hL[3][2] * SLf[j - 2];
        r += hR[3][0] * SRf[j] + hR[3][1] * SRf[j - 1] + hR[3][2] * SRf[j - 2];
        l += hL[4][0] * BLf[j] + hL[4][1] * BLf[j - 1] + hL[4][2] * BLf[j - 2];
        r += hR[4][0] * BRf[j] + hR[4][1] * BRf[j - 1] + hR[4][2] * BRf[j - 2];
        outL[j] = ToSixteenBits(l);
        outR[j] = ToSixteenBits(r);
    }
}

// Feedback: v_k = sum over l of M_kl x (y_l + line_l), stored at lag 0 of line k.
void CSurroundNetwork::FeedbackIntoRing(const Params& p, ULONG w0, int m)
{
    const ULONG length = m_ringLength;
    ULONG cells[4];
    for (int k = 0; k < 4; ++k)
        cells[k] = (w0 + 1 + (ULONG)p.top[k]) % length;
    ForRingRuns<4>(m_ringStart, length, cells, m,
                   [&](float* const* at, int j, int n) { Feedback(p.M, m_y, m_lines, at, j, n); });
}

// Keeps the histories for the next pass and moves the write position on.
void CSurroundNetwork::KeepHistories(ULONG w0, int m)
{
    for (int k = 0; k < 4; ++k) {
        memmove(m_x[k], m_x[k] + m, 2 * sizeof(float));
        memmove(m_y[k], m_y[k] + m, 2 * sizeof(float));
    }
    for (int s = 0; s < 7; ++s)
        memmove(m_feeds[s], m_feeds[s] + m, 2 * sizeof(float));
    for (int s = 0; s < 2; ++s)
        memmove(m_sums[s], m_sums[s] + m, 2 * sizeof(float));
    for (int i = 0; i < 7; ++i)
        memmove(m_u[i], m_u[i] + m, kGroupHistory * sizeof(float));
    m_writePosition = m_ringStart + (w0 + (ULONG)m) % m_ringLength;
}
