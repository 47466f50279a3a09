// Runs a test's processing with the floating-point mode the stream engine sets: flush-to-zero, round to nearest.
#pragma once

#include <xmmintrin.h>

class CFlushToZeroScope
{
public:
    CFlushToZeroScope() : m_saved(_mm_getcsr())
    {
        _mm_setcsr((m_saved & ~_MM_ROUND_MASK) | _MM_ROUND_NEAREST | _MM_FLUSH_ZERO_ON);
    }
    ~CFlushToZeroScope() { _mm_setcsr(m_saved); }
    CFlushToZeroScope(const CFlushToZeroScope&) = delete;
    CFlushToZeroScope& operator=(const CFlushToZeroScope&) = delete;

private:
    unsigned int m_saved;
};
