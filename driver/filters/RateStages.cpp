// The converter's stages.
#include "driver/filters/RateStages.h"

#include "driver/filters/DspInterleaveSrcTables.h"

#include <new>

namespace {

ULONG MultirateStateSize(int taps, int up, int down)
{
    int size = 0;
    return kitFIRMRGetStateSize_32f(taps, up, down, &size) == kitStsNoErr ? static_cast<ULONG>(size) : 0;
}

ULONG FirStateSize(int taps)
{
    int size = 0;
    return kitFIRGetStateSize_32f(taps, &size) == kitStsNoErr ? static_cast<ULONG>(size) : 0;
}

template <class T>
void FreeBlock(T*& block)
{
    if (block)
        ExFreePoolWithTag(block, kSrcBufferTag);
    block = nullptr;
}

}  // namespace

// ---- CRateStage

bool CRateStage::Process(ULONG, const float*, PULONG)
{
    return false;
}

void CRateStage::Reset()
{
    for (LONG& fill : m_fill)
        fill = 0;
}

bool CRateStage::Allocate()
{
    const ULONG downSize = DownStateSize();
    const ULONG upSize = UpStateSize();
    if (m_allocated || downSize == 0 || upSize == 0)
        return false;
    m_capacity = kSrcStageCapacity;
    for (ULONG channel = 0; channel < kMaxSoftwareDspChannels; ++channel) {
        m_downMemory[channel] = static_cast<PUCHAR>(ExAllocatePoolWithTag(NonPagedPoolNx, downSize, kSrcBufferTag));
        if (!m_downMemory[channel])
            return false;
        m_upMemory[channel] = static_cast<PUCHAR>(ExAllocatePoolWithTag(NonPagedPoolNx, upSize, kSrcBufferTag));
        if (!m_upMemory[channel])
            return false;
        m_output[channel] = static_cast<float*>(
            ExAllocatePoolWithTag(NonPagedPoolNx, kSrcStageCapacity * sizeof(float), kSrcBufferTag));
        if (!m_output[channel])
            return false;
    }
    m_allocated = true;
    return true;
}

void CRateStage::Free()
{
    for (ULONG channel = 0; channel < kMaxSoftwareDspChannels; ++channel) {
        FreeBlock(m_downMemory[channel]);
        FreeBlock(m_upMemory[channel]);
        FreeBlock(m_output[channel]);
        m_filter[channel] = nullptr;
    }
    m_allocated = false;
}

// ---- CSplitStage

bool CSplitStage::Allocate()
{
    if (!m_conversion) {
        m_conversion = NewDspStage<CChannelConversion>();
        if (!m_conversion || !m_conversion->Allocate())
            return false;
    }
    return CRateStage::Allocate();
}

void CSplitStage::Free()
{
    if (m_conversion) {
        m_conversion->~CChannelConversion();
        ExFreePoolWithTag(m_conversion, kDspStageTag);
        m_conversion = nullptr;
    }
    CRateStage::Free();
}

namespace {

// The 32-bit float counterpart of a format; float formats stay as they are.
WAVEFORMATEXTENSIBLE FloatCounterpart(const WAVEFORMATEXTENSIBLE& format)
{
    WAVEFORMATEXTENSIBLE copy = format;
    const bool extensible = format.Format.wFormatTag == WAVE_FORMAT_EXTENSIBLE;
    if (extensible ? DspFormatTag(format) == WAVE_FORMAT_IEEE_FLOAT
                   : format.Format.wFormatTag == WAVE_FORMAT_IEEE_FLOAT)
        return copy;
    if (extensible) {
        copy.Samples.wValidBitsPerSample = 32;
        copy.SubFormat.Data1 = WAVE_FORMAT_IEEE_FLOAT;
    } else {
        copy.Format.wFormatTag = WAVE_FORMAT_IEEE_FLOAT;
    }
    copy.Format.wBitsPerSample = 32;
    copy.Format.nBlockAlign = static_cast<WORD>(copy.Format.nChannels * 4);
    copy.Format.nAvgBytesPerSec = copy.Format.nSamplesPerSec * copy.Format.nBlockAlign;
    return copy;
}

}  // namespace

bool CSplitStage::SetFormat(const WAVEFORMATEXTENSIBLE& input, const WAVEFORMATEXTENSIBLE& output)
{
    m_input = input;
    m_output = output;
    return m_conversion && m_conversion->SetFormat(FloatCounterpart(input), FloatCounterpart(output));
}

// ---- CRateFactorStage

CRateX2Stage::CRateX2Stage() : CRateFactorStage(2, g_srcLowpassX2, kSrcX2Taps) {}
CRateX4Stage::CRateX4Stage() : CRateFactorStage(4, g_srcLowpassX4, kSrcX4Taps) {}

ULONG CRateFactorStage::UpStateSize()
{
    return MultirateStateSize(m_tapCount, m_factor, 1);
}

ULONG CRateFactorStage::DownStateSize()
{
    return MultirateStateSize(m_tapCount, 1, m_factor);
}

void CRateFactorStage::Reset()
{
    for (ULONG channel = 0; channel < kMaxSoftwareDspChannels; ++channel) {
        if (m_up)
            kitFIRMRInit_32f(&m_filter[channel], m_taps, m_tapCount, m_factor, 0, 1, 0, nullptr, m_upMemory[channel]);
        else
            kitFIRMRInit_32f(&m_filter[channel], m_taps, m_tapCount, 1, 0, m_factor, 0, nullptr, m_downMemory[channel]);
    }
    CRateStage::Reset();
}

bool CRateFactorStage::Process(ULONG channel, const float* input, PULONG count)
{
    const ULONG factor = static_cast<ULONG>(m_factor);
    float* output = m_output[channel];
    LONG& fill = m_fill[channel];
    ULONG remaining = *count;
    ULONG consumed = 0;
    if (m_up) {
        while (remaining > 0) {
            const ULONG room = static_cast<ULONG>(m_capacity - fill);
            if (room < factor)
                break;
            const ULONG inputs = room >= factor * remaining ? remaining : room / factor;
            const ULONG outputs = inputs * factor;
            kitFIR_32f(input + consumed, output + fill, static_cast<int>(inputs), m_filter[channel]);
            kitMulC_32f_I(static_cast<float>(m_factor), output + fill, static_cast<int>(outputs));
            fill += static_cast<LONG>(outputs);
            consumed += inputs;
            remaining -= inputs;
        }
    } else {
        while (remaining >= factor) {
            const ULONG room = static_cast<ULONG>(m_capacity - fill);
            if (room == 0)
                break;
            ULONG outputs = remaining / factor;
            if (outputs > room)
                outputs = room;
            kitFIR_32f(input + consumed, output + fill, static_cast<int>(outputs), m_filter[channel]);
            fill += static_cast<LONG>(outputs);
            consumed += outputs * factor;
            remaining -= outputs * factor;
        }
    }
    *count = consumed;
    return true;
}

// ---- CRate44To48Stage

ULONG CRate44To48Stage::UpStateSize()
{
    return FirStateSize(kSrc44To48Taps);
}

ULONG CRate44To48Stage::DownStateSize()
{
    return FirStateSize(kSrc48To44Taps);
}

void CRate44To48Stage::Reset()
{
    for (ULONG channel = 0; channel < kMaxSoftwareDspChannels; ++channel) {
        if (m_up)
            kitFIRInit_32f(&m_filter[channel], g_src44To48[0], kSrc44To48Taps, nullptr, m_upMemory[channel]);
        else
            kitFIRInit_32f(&m_filter[channel], g_src48To44[0], kSrc48To44Taps, nullptr, m_downMemory[channel]);
        RtlZeroMemory(m_delay[channel], sizeof(m_delay[channel]));
        m_phase[channel] = 0;
        m_delayIndex[channel] = 0;
    }
    CRateStage::Reset();
}

bool CRate44To48Stage::Process(ULONG channel, const float* input, PULONG count)
{
    float* output = m_output[channel];
    LONG& fill = m_fill[channel];
    LONG& phase = m_phase[channel];
    int& index = m_delayIndex[channel];
    float* delay = m_delay[channel];
    const ULONG total = *count;
    ULONG consumed = 0;
    if (m_up) {
        // Phase in 1/160 of an input sample; each output steps 147 of them.
        while (consumed < total && fill < m_capacity) {
            kitFIROne_Direct_32f(input[consumed], output + fill, g_src44To48[phase], kSrc44To48Taps, delay, &index);
            ++fill;
            phase += kSrc48To44Phases;
            if (phase < kSrc44To48Phases) {
                // The same sample serves the next output: take back its shift into the delay line.
                index = index == 0 ? kSrc44To48Taps - 1 : index - 1;
            } else {
                phase -= kSrc44To48Phases;
                ++consumed;
            }
        }
    } else {
        // Phase in 1/147 of an input sample; each output steps 160 of them (one input and 13 more).
        while (consumed < total) {
            if (phase > kSrc48To44Phases - 1) {
                delay[index] = input[consumed];
                delay[index + kSrc48To44Taps] = input[consumed];
                index = (index + 1) % kSrc48To44Taps;
                phase -= kSrc48To44Phases;
                ++consumed;
                continue;
            }
            if (fill >= m_capacity)
                break;
            kitFIROne_Direct_32f(input[consumed], output + fill, g_src48To44[phase], kSrc48To44Taps, delay, &index);
            ++fill;
            ++consumed;
            phase += kSrc44To48Phases - kSrc48To44Phases;
        }
    }
    *count = consumed;
    return true;
}
