// CDspLimiter: a look-ahead limiter for up to 8 planar float channels with a gain linked over all channels,
// decided one 128-frame block ahead, lowered within a block and raised slowly. Output = input delayed by 256 frames.
#pragma once

#include "driver/dsp/DspFormat.h"
#include "driver/kit/KitFloat4.h"

class CDspLimiter
{
public:
    static const int kBlock = 128;
    static const int kMaxChannels = 8;
    static const int kHistory = 200;       // blocks of peak history per channel
    static const int kHoldWindow = 20;     // the current block's peak and the previous 19
    static const int kSlowRise = 10240;    // frames over which a rise closes the whole distance
    static const ULONG kPoolTag = 'sPSD';  // "DSPs": the buffers

    CDspLimiter();
    ~CDspLimiter();
    CDspLimiter(const CDspLimiter&) = delete;
    CDspLimiter& operator=(const CDspLimiter&) = delete;

    // 1 when the buffers exist (now or already), 0 when an allocation failed (Free releases what was obtained).
    int Allocate();
    void Free();
    // Reset, then keeps the format; its channel count (at most 8 are processed) and rate are read.
    void SetFormat(const WAVEFORMATEXTENSIBLE* format);
    // Clears the delay and the peak history and re-arms the fast rise; gains, targets and settings stay.
    void Reset();
    void SetMode(LONG mode);
    void SetThreshold(float threshold);
    // The highest gain of every channel; in mode 0 it also re-arms the fast rise.
    void SetMaxGain(float ceiling);
    // frames of every channel of the format, in place. Does nothing before Allocate succeeded.
    void Process(float* const* channels, ULONG frames);

    // For tests and owners: the gain reached at the end of the last block, and the wanted gain.
    float Gain(int channel) const { return m_gains[channel]; }
    float Target(int channel) const { return m_targets[channel]; }

private:
    // How the block now leaving is gained: frame i gets min(g + i x d, T) on a rise, max(g - i x d, T) on a
    // fall, g when flat. kShared: the ramp of channel 0, its gains read from m_curve.
    enum RampKind
    {
        kFlat,
        kRise,
        kFall,
        kShared
    };
    struct Ramp
    {
        RampKind kind;
        float g, d, T;
    };

    // Running extremes of the arriving block, four lanes each; bad lanes saw a non-finite sample.
    struct Extremes
    {
        float hi[4], lo[4];
        int bad[4];
    };

    int Channels() const;
    template <int kKind>
    void Stream(float* io, float* cells, int first, int k, int channel);
    kitvec::CFloat4 TakePeaks(int first);
    void ClearExtremes(int channel);
    void DecideGains();
    void ShareRamps();

    WAVEFORMATEXTENSIBLE m_format;
    // The delay: per channel two halves of 128 frames. While a block arrives, each frame takes the cell of the
    // frame two blocks older, which leaves gained at the same time (so no output buffer is needed).
    float* m_input[kMaxChannels];
    Ramp m_ramps[kMaxChannels];  // of the block leaving now, decided when the block after it was complete
    // Channel 0's rise or fall, frame by frame: the linked gain gives every channel the same ramp as a rule, so
    // it is worked out once per block.
    float m_curve[kBlock];
    Extremes m_extremes[kMaxChannels];
    ULONG m_half;      // the half that does not take input now (the next block to leave)
    ULONG m_position;  // frames of the current block moved in and out
    float m_ceilings[kMaxChannels];
    float m_gains[kMaxChannels];
    float m_targets[kMaxChannels];
    float m_heldPeaks[kMaxChannels];
    float m_history[kHistory][kMaxChannels];  // a row of all channels' peaks per block
    float m_threshold;
    ULONG m_historyPosition;
    LONG m_mode;
    LONG m_fastRise[kMaxChannels];
    LONG m_allocated;
};
