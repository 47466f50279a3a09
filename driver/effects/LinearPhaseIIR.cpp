// LinearPhaseIIR and its order-3 filter.
#include "driver/effects/LinearPhaseIIR.h"

#include "driver/dsp/DspSupport.h"
#include "driver/host/Pool.h"
#include "driver/kit/Kit.h"

#include <emmintrin.h>

#include <cstring>

CIirOrder3::CIirOrder3()
{
    static const float kPass[2 * (kOrder + 1)] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f};
    SetTaps(kPass);
}

void CIirOrder3::SetTaps(const float* taps)
{
    const double a0 = taps[kOrder + 1];
    for (int k = 0; k <= kOrder; ++k) {
        m_b[k] = a0 != 0.0 ? taps[k] / a0 : (k == 0 ? 1.0 : 0.0);
        m_a[k] = a0 != 0.0 ? taps[kOrder + 1 + k] / a0 : (k == 0 ? 1.0 : 0.0);
    }
    Reset();
}

void CIirOrder3::Reset()
{
    for (double& z : m_z)
        z = 0.0;
}

void CIirOrder3::Process(const float* src, float* dst, int len)
{
    double z0 = m_z[0], z1 = m_z[1], z2 = m_z[2];
    for (int n = 0; n < len; ++n) {
        const double x = src[n];
        const double y = m_b[0] * x + z0;
        z0 = m_b[1] * x - m_a[1] * y + z1;
        z1 = m_b[2] * x - m_a[2] * y + z2;
        z2 = m_b[3] * x - m_a[3] * y;
        dst[n] = (float)y;
    }
    m_z[0] = z0;
    m_z[1] = z1;
    m_z[2] = z2;
}

// P pairs of channels, each pair in one SSE2 register of doubles, so the P recursions overlap.
template <int P>
void CIirOrder3::ProcessGroup(CIirOrder3* const* filters, const float* const* src, float* const* dst, int len)
{
    __m128d z0[P], z1[P], z2[P], b0[P], b1[P], b2[P], b3[P], a1[P], a2[P], a3[P];
    for (int p = 0; p < P; ++p) {
        const CIirOrder3& f = *filters[2 * p];
        const CIirOrder3& g = *filters[2 * p + 1];
        z0[p] = _mm_set_pd(g.m_z[0], f.m_z[0]);
        z1[p] = _mm_set_pd(g.m_z[1], f.m_z[1]);
        z2[p] = _mm_set_pd(g.m_z[2], f.m_z[2]);
        b0[p] = _mm_set_pd(g.m_b[0], f.m_b[0]);
        b1[p] = _mm_set_pd(g.m_b[1], f.m_b[1]);
        b2[p] = _mm_set_pd(g.m_b[2], f.m_b[2]);
        b3[p] = _mm_set_pd(g.m_b[3], f.m_b[3]);
        a1[p] = _mm_set_pd(g.m_a[1], f.m_a[1]);
        a2[p] = _mm_set_pd(g.m_a[2], f.m_a[2]);
        a3[p] = _mm_set_pd(g.m_a[3], f.m_a[3]);
    }
    for (int n = 0; n < len; ++n) {
        for (int p = 0; p < P; ++p) {
            const __m128d x = _mm_set_pd((double)src[2 * p + 1][n], (double)src[2 * p][n]);
            const __m128d y = _mm_add_pd(_mm_mul_pd(b0[p], x), z0[p]);
            z0[p] = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b1[p], x), _mm_mul_pd(a1[p], y)), z1[p]);
            z1[p] = _mm_add_pd(_mm_sub_pd(_mm_mul_pd(b2[p], x), _mm_mul_pd(a2[p], y)), z2[p]);
            z2[p] = _mm_sub_pd(_mm_mul_pd(b3[p], x), _mm_mul_pd(a3[p], y));
            dst[2 * p][n] = (float)_mm_cvtsd_f64(y);
            dst[2 * p + 1][n] = (float)_mm_cvtsd_f64(_mm_unpackhi_pd(y, y));
        }
    }
    for (int p = 0; p < P; ++p) {
        double lo[2], hi[2], mid[2];
        _mm_storeu_pd(lo, z0[p]);
        _mm_storeu_pd(mid, z1[p]);
        _mm_storeu_pd(hi, z2[p]);
        for (int k = 0; k < 2; ++k) {
            CIirOrder3& f = *filters[2 * p + k];
            f.m_z[0] = lo[k];
            f.m_z[1] = mid[k];
            f.m_z[2] = hi[k];
        }
    }
}

void CIirOrder3::ProcessMany(CIirOrder3* const* filters, const float* const* src, float* const* dst, int count, int len)
{
    int c = 0;
    for (; c + 8 <= count; c += 8)
        ProcessGroup<4>(filters + c, src + c, dst + c, len);
    if (c + 6 <= count) {
        ProcessGroup<3>(filters + c, src + c, dst + c, len);
        c += 6;
    } else if (c + 4 <= count) {
        ProcessGroup<2>(filters + c, src + c, dst + c, len);
        c += 4;
    }
    if (c + 2 <= count) {
        ProcessGroup<1>(filters + c, src + c, dst + c, len);
        c += 2;
    }
    for (; c < count; ++c)
        filters[c]->Process(src[c], dst[c], len);
}

LinearPhaseIIR::LinearPhaseIIR(int tail)
    : m_maxBlock(kMaxBlock), m_blockPlusTail(0), m_tail(tail < 0 ? 0 : tail), m_buffers(nullptr), m_a(nullptr),
      m_b(nullptr), m_c(nullptr)
{
    m_blockPlusTail = m_maxBlock + m_tail;
    const SIZE_T bytes = 3 * (SIZE_T)m_blockPlusTail * sizeof(float);
    m_buffers = static_cast<float*>(ExAllocatePoolWithTag(NonPagedPool, bytes, kPoolTag));
    if (m_buffers != nullptr) {
        memset(m_buffers, 0, bytes);
        m_a = m_buffers;
        m_b = m_a + m_blockPlusTail;
        m_c = m_b + m_blockPlusTail;
    }
}

LinearPhaseIIR::~LinearPhaseIIR()
{
    if (m_buffers != nullptr)
        ExFreePoolWithTag(m_buffers, kPoolTag);
}

void LinearPhaseIIR::SetTaps(const float* taps)
{
    m_forward.SetTaps(taps);
    m_backward.SetTaps(taps);
    Reset();
}

void LinearPhaseIIR::Reset()
{
    m_forward.Reset();
    m_backward.Reset();
    if (m_buffers != nullptr)
        kitZero_32f(m_buffers, 3 * m_blockPlusTail);
}

void LinearPhaseIIR::Process(float* output, const float* input, int len)
{
    DSP_ASSERT(len <= m_maxBlock);
    if (len <= 0)
        return;
    if (m_buffers == nullptr || len > m_maxBlock) {
        kitZero_32f(output, len);
        return;
    }
    // A = [the last tail frames of the previous forward output | this block's forward output].
    m_forward.Process(input, m_a + m_tail, len);
    kitFlip_32f(m_a, m_b, len + m_tail);
    m_backward.Process(m_b, m_c, len + m_tail);
    // C[tail .. tail + len) reversed is the backward pass over A[0 .. len): the input delayed by the tail.
    kitFlip_32f(m_c + m_tail, output, len);
    memmove(m_a, m_a + len, (size_t)m_tail * sizeof(float));
}

void LinearPhaseIIR::ProcessMany(LinearPhaseIIR* const* filters, float* const* outputs, const float* const* inputs,
                                 int count, int len)
{
    const int kMax = 8;
    DSP_ASSERT(count <= kMax);
    if (count > kMax)
        count = kMax;
    // Channels whose filter cannot run go one by one (Process gives them zeros).
    CIirOrder3* forward[kMax];
    CIirOrder3* backward[kMax];
    const float* src[kMax];
    float* dst[kMax];
    LinearPhaseIIR* ready[kMax];
    int m = 0;
    for (int c = 0; c < count; ++c) {
        LinearPhaseIIR* f = filters[c];
        if (len <= 0 || f->m_buffers == nullptr || len > f->m_maxBlock || f->m_tail != filters[0]->m_tail) {
            f->Process(outputs[c], inputs[c], len);
            continue;
        }
        ready[m] = f;
        forward[m] = &f->m_forward;
        backward[m] = &f->m_backward;
        src[m] = inputs[c];
        dst[m] = f->m_a + f->m_tail;
        ++m;
    }
    if (m == 0)
        return;
    const int tail = ready[0]->m_tail;
    CIirOrder3::ProcessMany(forward, src, dst, m, len);
    for (int c = 0; c < m; ++c) {
        kitFlip_32f(ready[c]->m_a, ready[c]->m_b, len + tail);
        src[c] = ready[c]->m_b;
        dst[c] = ready[c]->m_c;
    }
    CIirOrder3::ProcessMany(backward, src, dst, m, len + tail);
    int k = 0;
    for (int c = 0; c < count; ++c) {
        if (k < m && filters[c] == ready[k]) {
            LinearPhaseIIR* f = ready[k++];
            kitFlip_32f(f->m_c + tail, outputs[c], len);
            memmove(f->m_a, f->m_a + len, (size_t)tail * sizeof(float));
        }
    }
}
