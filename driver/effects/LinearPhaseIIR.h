// LinearPhaseIIR: an order-3 IIR run forward and then backward over each block (with a 64-frame look-ahead tail),
// so its output is the zero-phase filtered input delayed by the tail. CIirOrder3 is the plain filter it runs.
#pragma once

#include "driver/host/HostTypes.h"

// Order-3 IIR in transposed direct form II, taps b0..b3 then a0..a3 (normalised by a0). Kept here rather than in
// the kit because the converters must clear a filter's state at a format change without allocating, and the kit's
// IIR states can only be made anew.
class CIirOrder3
{
public:
    static const int kOrder = 3;

    CIirOrder3();
    // Takes the taps and clears the state; a0 of 0 leaves the filter passing its input through.
    void SetTaps(const float* taps);
    void Reset();
    // dst may equal src.
    void Process(const float* src, float* dst, int len);
    // count filters, each over its own channel (dst[c] may equal src[c]), in one loop so that their recursions
    // overlap: the same result as count calls of Process.
    static void ProcessMany(CIirOrder3* const* filters, const float* const* src, float* const* dst, int count, int len);

private:
    template <int C>
    static void ProcessGroup(CIirOrder3* const* filters, const float* const* src, float* const* dst, int len);

    double m_b[kOrder + 1];
    double m_a[kOrder + 1];
    double m_z[kOrder];
};

class LinearPhaseIIR
{
public:
    static const int kMaxBlock = 1024;
    static const int kDefaultTail = 64;
    static const ULONG kPoolTag = 'PHVO';  // "OVHP"

    explicit LinearPhaseIIR(int tail = kDefaultTail);
    ~LinearPhaseIIR();
    LinearPhaseIIR(const LinearPhaseIIR&) = delete;
    LinearPhaseIIR& operator=(const LinearPhaseIIR&) = delete;

    // The buffers exist (the constructor's one allocation succeeded).
    bool IsValid() const { return m_buffers != nullptr; }
    // Both passes take the taps (order 3: b0..b3, a0..a3); the history is cleared.
    void SetTaps(const float* taps);
    // Clears both filter states and the carried tail.
    void Reset();
    // len frames (at most kMaxBlock; longer calls output zeros) into output, delayed by the tail. output must not
    // overlap input unless equal.
    void Process(float* output, const float* input, int len);
    // count filters (at most 8), each over its own channel: the same result as count calls of Process.
    static void ProcessMany(LinearPhaseIIR* const* filters, float* const* outputs, const float* const* inputs,
                            int count, int len);

    int Tail() const { return m_tail; }

private:
    int m_maxBlock;
    int m_blockPlusTail;
    int m_tail;
    CIirOrder3 m_forward;
    CIirOrder3 m_backward;
    float* m_buffers;  // A, B and C, m_blockPlusTail floats each
    float* m_a;
    float* m_b;
    float* m_c;
};
