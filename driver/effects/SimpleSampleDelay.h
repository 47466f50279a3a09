// SimpleSampleDelay: a fixed delay line of whole frames, fed in blocks of at most its block size.
#pragma once

#include "driver/host/HostTypes.h"

class SimpleSampleDelay
{
public:
    static const ULONG kPoolTag = 'PHVO';  // "OVHP"

    SimpleSampleDelay(int delay, int blockSize);
    ~SimpleSampleDelay();
    SimpleSampleDelay(const SimpleSampleDelay&) = delete;
    SimpleSampleDelay& operator=(const SimpleSampleDelay&) = delete;

    bool IsValid() const { return m_valid != 0; }
    // Takes count frames (at most the block size; more is refused with 0). Afterwards Delayed() holds the count
    // frames of the stream that lie delay frames before this data. Returns count.
    int Process(const float* data, int count);
    const float* Delayed() const { return m_buffer; }
    int Delay() const { return m_delay; }

private:
    LONG m_valid;
    int m_blockSize;
    float* m_buffer;  // delay + block size frames
    int m_delay;
};
