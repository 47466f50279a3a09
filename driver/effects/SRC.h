// SRC: an integer-factor sample-rate converter between the processing rate (44100 Hz) and a stream rate, one per
// channel; a low-pass order-3 IIR (forward-backward by default) guards the sampling in both directions.
#pragma once

#include "driver/effects/LinearPhaseIIR.h"

class SRC
{
public:
    static const int kWorkFrames = 4096;
    static const ULONG kPoolTag = 'PHVO';  // "OVHP"

    // Coefficient sets by factor: order 3, b0..b3 then a0..a3. Factors without a set convert nothing.
    static const int kMaxFactor = 2;
    static const float kTaps[kMaxFactor][8];

    SRC(ULONG processingRate, ULONG streamRate, LONG linearPhase);
    ~SRC();
    SRC(const SRC&) = delete;
    SRC& operator=(const SRC&) = delete;

    // Every buffer exists.
    bool IsValid() const;
    // Direction and factor for this stream rate; the filters take the factor's taps and every state (filters and
    // sampling phases) is cleared. Allocates nothing.
    void Configure(ULONG streamRate);
    // Direction and factor of a stream rate against the processing rate: direction 1 above it, -1 below, 0 equal;
    // factor the larger over the smaller (integer division). A rate of 0 counts as equal.
    static void RateFactor(ULONG processingRate, ULONG streamRate, LONG* direction, LONG* factor);
    // The factor has coefficients (1 or 2).
    static bool HasTaps(LONG factor) { return factor >= 1 && factor <= kMaxFactor; }

    // n input frames (a multiple of the factor) to n / factor output frames.
    void Down(float* output, const float* input, int n);
    // n input frames to n x factor output frames (at most LinearPhaseIIR::kMaxBlock).
    void Up(float* output, const float* input, int n);

    // count converters (at most 8, all with one factor), each over its own channel, with their filters run
    // together: the same result as count calls of Down or Up.
    static void DownMany(SRC* const* converters, float* const* outputs, const float* const* inputs, int count, int n);
    static void UpMany(SRC* const* converters, float* const* outputs, const float* const* inputs, int count, int n);

    LONG Direction() const { return m_direction; }
    LONG Factor() const { return m_factor; }

private:
    static bool CanJoin(SRC* const* converters, int count);
    void Filter(bool down, float* output, const float* input, int n);

    ULONG m_processingRate;
    ULONG m_streamRate;
    LONG m_direction;
    LONG m_factor;
    int m_downPhase;
    int m_upPhase;
    LinearPhaseIIR m_linearDown;
    LinearPhaseIIR m_linearUp;
    CIirOrder3 m_plainDown;
    CIirOrder3 m_plainUp;
    float* m_work;
    LONG m_linearPhase;
};
