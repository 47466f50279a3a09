// SimpleSampleDelay.
#include "driver/effects/SimpleSampleDelay.h"

#include "driver/dsp/DspSupport.h"
#include "driver/host/Pool.h"
#include "driver/kit/Kit.h"

#include <cstring>

SimpleSampleDelay::SimpleSampleDelay(int delay, int blockSize)
    : m_valid(0), m_blockSize(blockSize < 0 ? 0 : blockSize), m_buffer(nullptr), m_delay(delay < 0 ? 0 : delay)
{
    const SIZE_T bytes = ((SIZE_T)m_delay + (SIZE_T)m_blockSize) * sizeof(float);
    if (bytes == 0)
        return;
    m_buffer = static_cast<float*>(ExAllocatePoolWithTag(NonPagedPool, bytes, kPoolTag));
    if (m_buffer != nullptr) {
        memset(m_buffer, 0, bytes);
        m_valid = 1;
    }
}

SimpleSampleDelay::~SimpleSampleDelay()
{
    if (m_buffer != nullptr)
        ExFreePoolWithTag(m_buffer, kPoolTag);
}

int SimpleSampleDelay::Process(const float* data, int count)
{
    DSP_ASSERT(count <= m_blockSize);
    if (!m_valid || count <= 0 || count > m_blockSize)
        return 0;
    memmove(m_buffer, m_buffer + count, (size_t)m_delay * sizeof(float));
    kitCopy_32f(data, m_buffer + m_delay, count);
    return count;
}
