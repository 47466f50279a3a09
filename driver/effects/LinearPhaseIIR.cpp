// LinearPhaseIIR and its order-3 filter.
#include "driver/effects/LinearPhaseIIR.h"

#include "driver/effects/DspSupport.h"
#include "driver/host/Pool.h"
#include "driver/kit/Kit.h"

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
    for (double& z : m_z) z = 0.0;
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
    if (m_buffers != nullptr) ExFreePoolWithTag(m_buffers, kPoolTag);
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
    if (m_buffers != nullptr) kitZero_32f(m_buffers, 3 * m_blockPlusTail);
}

void LinearPhaseIIR::Process(float* output, const float* input, int len)
{
    DSP_ASSERT(len <= m_maxBlock);
    if (len <= 0) return;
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
