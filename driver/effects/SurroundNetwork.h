// CSurroundNetwork: a fixed per-sample network that renders a 6- or 8-channel block to a stereo room for
// headphones: four high-passed input pairs drive a four-line feedback delay network, seven sum/difference FIR
// groups shape early reflections, and a short output filter per ear gives left and right at 16-bit precision.
#pragma once

#include "driver/host/HostTypes.h"

class CSurroundNetwork
{
public:
    static const ULONG kRingStorage = 7156;  // the longest ring (96 kHz) and one spare cell
    static const ULONG kPoolTag = 'PHoD';    // "DoHP": the network, allocated zeroed by its owner

    // Codes cleared, 48 kHz ring length, write position at the ring start, ring zeroed.
    void Init();
    // Takes effect at the next Process (through Update).
    void SetFormat(ULONG sampleRate, ULONG channelCodeMinusOne);
    // The pending rate has a record and the pending channel count is at most 8.
    bool IsSupported() const;
    // Makes the pending codes active and clears the ring when they are supported, else drops them.
    void Update();
    // Makes the pending rate active and clears the ring; the active channel code stays.
    void Reset();
    // Reads 8 input channels (full scale, left as they are) and writes outputs 0 and 1; the tables may be the
    // same, so outputs 0 and 1 replace inputs 0 and 1.
    void Process(float* const* inputs, float* const* outputs, ULONG frames);

    ULONG ActiveRateCode() const { return m_activeRate; }
    ULONG ActiveChannelCode() const { return m_activeChannels; }
    ULONG RingLength() const { return m_ringLength; }
    ULONG WriteOffset() const { return (ULONG)(m_writePosition - m_ringStart); }

    // Frames per pass of the stage-by-stage loop; below every delay-line length, so a pass only reads the lines'
    // values that earlier passes wrote.
    static const int kChunk = 128;
    static const int kMaxGroupTaps = 42;
    static const int kGroupHistory = 2 * kMaxGroupTaps;  // a group reads u[n - 2k], k up to its tap count

private:
    struct Params;
    static bool ParseRecord(ULONG code, Params& p);
    void ClearState();
    // One pass of m frames, stage by stage; w0: the write position's offset in the ring at the pass's start.
    void ProcessChunk(const Params& p, const float* const* in, float* const* out, int m);
    void DelayLineOutputs(const Params& p, ULONG w0, int m);
    void InputSections(const Params& p, const float* const* in, int m);
    void Feeds(const Params& p, const float* const* in, int m);
    void GroupSums(const Params& p, int m);
    void OutputStages(const Params& p, float* const* out, int m);
    void FeedbackIntoRing(const Params& p, ULONG w0, int m);
    void KeepHistories(ULONG w0, int m);

    ULONG m_activeRate;
    ULONG m_activeChannels;
    ULONG m_pendingRate;
    ULONG m_pendingChannels;
    ULONG m_ringLength;
    float* m_ringStart;
    float* m_writePosition;
    // The four delay lines' feedback values, one region per line, advancing one cell per frame.
    float m_ring[kRingStorage];

    // Short histories, as [history | current pass]: 2 frames for the input sections and the output stages'
    // signals, kGroupHistory for the filter-group inputs. Cleared with the ring.
    float m_x[4][2 + kChunk];
    float m_y[4][2 + kChunk];
    float m_feeds[7][2 + kChunk];  // C', FL, FR, SL', SR', BL', BR'
    float m_sums[2][2 + kChunk];   // Sum_L, Sum_R
    float m_u[7][kGroupHistory + kChunk];
    // Per-pass scratch (no history).
    float m_lines[4][kChunk];
    float m_front[2][kChunk];  // L + LFE, R + LFE
    float m_group[kChunk];
    float m_zero[kChunk];
    float m_groupTaps[7][kMaxGroupTaps][4];  // each tap four times, filled at each Process
};
