// The converter's stages: CRateStage and the split, factor-2, factor-4 and 44.1/48 kHz stages. Every stage keeps,
// per channel, its filter memories and an output buffer, all allocated once by Allocate at PASSIVE_LEVEL; Reset
// and Process allocate nothing and may run at DISPATCH_LEVEL.
#pragma once

#include "driver/filters/ChannelConversion.h"
#include "driver/kit/Kit.h"

inline constexpr ULONG kSrcBufferTag = 'XCRS';   // "SRCX": per-channel memories and output buffers
inline constexpr LONG kSrcStageCapacity = 7680;  // samples in each channel's output buffer

class CRateStage
{
public:
    // Bytes of filter memory per channel for each direction; a stage with either size 0 does not allocate.
    virtual ULONG UpStateSize() { return 0; }
    virtual ULONG DownStateSize() { return 0; }
    // Runs count float samples of one channel into its output buffer; count becomes the samples consumed.
    virtual bool Process(ULONG channel, const float* input, PULONG count);
    // Clears the fill positions (and, in the rate stages, sets up the filters for the current direction).
    virtual void Reset();

    // False when already allocated, when a state size is 0 or at the first failed allocation (what was
    // allocated stays for Free).
    bool Allocate();
    // Frees the per-channel memories that exist; safe after a partial Allocate.
    void Free();

    void SetDirection(bool up) { m_up = up; }
    bool IsUp() const { return m_up; }
    bool IsAllocated() const { return m_allocated; }
    LONG FillPosition(ULONG channel) const { return m_fill[channel]; }
    const float* Output(ULONG channel) const { return m_output[channel]; }

protected:
    ~CRateStage() = default;

    PUCHAR m_upMemory[kMaxSoftwareDspChannels];
    PUCHAR m_downMemory[kMaxSoftwareDspChannels];
    KitFIRState_32f* m_filter[kMaxSoftwareDspChannels];
    float* m_output[kMaxSoftwareDspChannels];
    LONG m_fill[kMaxSoftwareDspChannels];  // samples written to each output buffer
    LONG m_capacity;
    bool m_up;  // towards the higher rate
    bool m_allocated;
};

// Brings the stream's samples to float channels; its formats pass to the channel conversion as float copies.
class CSplitStage : public CRateStage
{
public:
    ULONG UpStateSize() override { return 4; }
    ULONG DownStateSize() override { return 4; }
    bool Process(ULONG, const float*, PULONG) override { return false; }

    // Creates the channel conversion (tag "DSPS"), then allocates like every stage.
    bool Allocate();
    // The channel conversion first, then the per-channel memories.
    void Free();
    // Keeps both formats and hands their 32-bit float counterparts to the channel conversion.
    bool SetFormat(const WAVEFORMATEXTENSIBLE& input, const WAVEFORMATEXTENSIBLE& output);

    CChannelConversion* ChannelConversion() const { return m_conversion; }

private:
    WAVEFORMATEXTENSIBLE m_input;
    WAVEFORMATEXTENSIBLE m_output;
    CChannelConversion* m_conversion;
};

// Integer-factor rate change through the kit's multirate FIR: up by K (outputs scaled by K, the zero-stuffing
// loss) or down by K.
class CRateFactorStage : public CRateStage
{
public:
    ULONG UpStateSize() override;
    ULONG DownStateSize() override;
    bool Process(ULONG channel, const float* input, PULONG count) override;
    void Reset() override;

protected:
    CRateFactorStage(int factor, const float* taps, int tapCount) : m_factor(factor), m_taps(taps), m_tapCount(tapCount)
    {}
    ~CRateFactorStage() = default;

private:
    int m_factor;
    const float* m_taps;
    int m_tapCount;
};

class CRateX2Stage : public CRateFactorStage
{
public:
    CRateX2Stage();
};

class CRateX4Stage : public CRateFactorStage
{
public:
    CRateX4Stage();
};

// 44.1 kHz family to 48 kHz family (up, x 160 / 147) and back (down), one polyphase row per output sample.
class CRate44To48Stage : public CRateStage
{
public:
    ULONG UpStateSize() override;
    ULONG DownStateSize() override;
    bool Process(ULONG channel, const float* input, PULONG count) override;
    void Reset() override;

private:
    static constexpr int kDelayLength = 48;  // both halves of the longer (24-tap) delay line
    LONG m_phase[kMaxSoftwareDspChannels];
    float m_delay[kMaxSoftwareDspChannels][kDelayLength];
    int m_delayIndex[kMaxSoftwareDspChannels];
};

// Stage objects come from zeroed non-paged pool (tag "DSPS").
template <class T>
T* NewDspStage()
{
    void* memory = ExAllocatePoolWithTag(NonPagedPoolNx, sizeof(T), kDspStageTag);
    if (!memory)
        return nullptr;
    RtlZeroMemory(memory, sizeof(T));
    return new (memory) T();
}

template <class T>
void DeleteDspStage(T*& stage)
{
    if (!stage)
        return;
    stage->Free();
    stage->T::~T();
    ExFreePoolWithTag(stage, kDspStageTag);
    stage = nullptr;
}
