// AudioApp: block frame, rate conversion and channel mappings of the headphone virtualiser.
#include "driver/effects/AudioApp.h"

#include "driver/dsp/DspSupport.h"
#include "driver/host/Pool.h"
#include "driver/kit/Kit.h"

#include <cstring>
#include <new>

const float AudioApp::kDenormalOffset = 1e-10f;

void* AudioApp::operator new(size_t bytes) noexcept
{
    void* block = ExAllocatePoolWithTag(NonPagedPool, bytes, kPoolTag);
    if (block != nullptr)
        memset(block, 0, bytes);
    return block;
}

void AudioApp::operator delete(void* block)
{
    if (block != nullptr)
        ExFreePoolWithTag(block, kPoolTag);
}

namespace {

float* AllocateFloats(int count)
{
    const SIZE_T bytes = (SIZE_T)count * sizeof(float);
    float* p = static_cast<float*>(ExAllocatePoolWithTag(NonPagedPool, bytes, AudioApp::kPoolTag));
    if (p != nullptr)
        memset(p, 0, bytes);
    return p;
}

void FreeFloats(float* p)
{
    if (p != nullptr)
        ExFreePoolWithTag(p, AudioApp::kPoolTag);
}

int ClampChannels(int count)
{
    return count < 0 ? 0 : count > AudioApp::kMaxChannels ? AudioApp::kMaxChannels : count;
}

}  // namespace

AudioApp::AudioApp()
    : m_streamRate(kProcessingRate), m_blockLength(kProcessingBlock), m_processingRate(kProcessingRate),
      m_processingBlock(kProcessingBlock), m_inputChannels(6), m_outputChannels(2), m_gain(1.0f),
      m_fill(0), m_streamIn{}, m_streamOut{}, m_converters{}, m_processIn{}, m_processOut{}, m_linearPhase(1),
      m_direction(0), m_factor(1), m_delayCompensation(0), m_delay(0), m_extraDelay(0), m_blockInputs(0),
      m_blockOutputs(0), m_ready(0)
{
    bool ok = m_fir.IsReady();
    for (int c = 0; c < kMaxChannels; ++c) {
        m_streamIn[c] = AllocateFloats(kMaxBlockLength);
        m_streamOut[c] = AllocateFloats(kMaxBlockLength);
        void* block = ExAllocatePoolWithTag(NonPagedPool, sizeof(SRC), kPoolTag);
        m_converters[c] = block != nullptr ? new (block) SRC(kProcessingRate, kProcessingRate, m_linearPhase) : nullptr;
        m_processIn[c] = AllocateFloats(kProcessingBlock);
        m_processOut[c] = AllocateFloats(kProcessingBlock);
        ok = ok && m_streamIn[c] != nullptr && m_streamOut[c] != nullptr && m_converters[c] != nullptr
            && m_converters[c]->IsValid() && m_processIn[c] != nullptr && m_processOut[c] != nullptr;
    }
    m_ready = ok ? 1 : 0;
    SetFormat(kProcessingRate, 6, 2, kProcessingBlock);
}

AudioApp::~AudioApp()
{
    for (int c = 0; c < kMaxChannels; ++c) {
        FreeFloats(m_streamIn[c]);
        FreeFloats(m_streamOut[c]);
        FreeFloats(m_processIn[c]);
        FreeFloats(m_processOut[c]);
        if (m_converters[c] != nullptr) {
            m_converters[c]->~SRC();
            ExFreePoolWithTag(m_converters[c], kPoolTag);
        }
    }
}

int AudioApp::SetFormat(ULONG streamRate, int inputChannels, int outputChannels, int blockParameter)
{
    (void)blockParameter;  // the block is always 512 frames at the processing rate
    m_streamRate = streamRate;
    m_inputChannels = ClampChannels(inputChannels);
    m_outputChannels = ClampChannels(outputChannels);
    m_processingRate = kProcessingRate;
    m_processingBlock = kProcessingBlock;

    SRC::RateFactor(m_processingRate, streamRate, &m_direction, &m_factor);
    if (!SRC::HasTaps(m_factor)) {
        m_direction = 0;
        m_factor = 1;
    }
    m_blockLength = m_direction > 0 ? kProcessingBlock * m_factor
        : m_direction < 0           ? kProcessingBlock / m_factor
                                    : kProcessingBlock;
    DSP_ASSERT(m_blockLength <= kMaxBlockLength);

    if (m_ready) {
        for (int c = 0; c < kMaxChannels; ++c) {
            kitZero_32f(m_streamIn[c], kMaxBlockLength);
            kitZero_32f(m_streamOut[c], kMaxBlockLength);
            kitZero_32f(m_processIn[c], kProcessingBlock);
            kitZero_32f(m_processOut[c], kProcessingBlock);
            m_converters[c]->Configure(m_direction != 0 ? streamRate : kProcessingRate);
        }
    }
    m_fill = 0;
    ResetProcessor();
    return 1;
}

void AudioApp::ProcessBlock(float* const* outputs, int outputCount, float* const* inputs, int inputCount, int n)
{
    m_fir.Process(outputs, outputCount, inputs, inputCount, n);
}

void AudioApp::ResetProcessor()
{
    m_fir.Reset();
}

void AudioApp::Process(float* const* outputs, int outputCount, float* const* inputs, int inputCount, ULONG frames)
{
    outputCount = ClampChannels(outputCount);
    inputCount = ClampChannels(inputCount);
    if (!m_ready) {
        MapChannels(outputs, outputCount, inputs, inputCount, frames, 2.0f);
        return;
    }
    const float offset = m_gain * kDenormalOffset;
    const int length = m_blockLength;
    ULONG done = 0;
    while (done < frames) {
        const int k = (int)((frames - done) < (ULONG)(length - m_fill) ? (frames - done) : (ULONG)(length - m_fill));
        for (int c = 0; c < inputCount; ++c) {
            const float* in = inputs[c] + done;
            float* block = m_streamIn[c] + m_fill;
            for (int j = 0; j < k; ++j)
                block[j] = in[j] + offset;
        }
        for (int c = 0; c < outputCount; ++c)
            kitCopy_32f(m_streamOut[c] + m_fill, outputs[c] + done, k);
        m_fill += k;
        done += (ULONG)k;
        if (m_fill == length) {
            m_blockInputs = inputCount;
            m_blockOutputs = outputCount;
            ConvertBlock();
            m_fill = 0;
        }
    }
}

void AudioApp::ConvertBlock()
{
    const int length = m_blockLength;
    if (m_direction == 0) {
        for (int c = 0; c < m_blockInputs; ++c)
            kitCopy_32f(m_streamIn[c], m_processIn[c], kProcessingBlock);
    } else if (m_direction > 0) {
        SRC::DownMany(m_converters, m_processIn, m_streamIn, m_blockInputs, length);
    } else {
        SRC::UpMany(m_converters, m_processIn, m_streamIn, m_blockInputs, length);
    }
    // The engine renders two ears; further output channels carry silence.
    const int engineOutputs = m_blockOutputs < 2 ? m_blockOutputs : 2;
    for (int c = engineOutputs; c < m_blockOutputs; ++c)
        kitZero_32f(m_processOut[c], kProcessingBlock);
    ProcessBlock(m_processOut, engineOutputs, m_processIn, m_blockInputs, kProcessingBlock);
    if (m_direction == 0) {
        for (int c = 0; c < m_blockOutputs; ++c)
            kitCopy_32f(m_processOut[c], m_streamOut[c], kProcessingBlock);
    } else if (m_direction > 0) {
        SRC::UpMany(m_converters, m_streamOut, m_processOut, m_blockOutputs, kProcessingBlock);
    } else {
        SRC::DownMany(m_converters, m_streamOut, m_processOut, m_blockOutputs, kProcessingBlock);
    }
}

void AudioApp::MapChannels(float* const* outputs, int outputCount, float* const* inputs, int inputCount, ULONG frames,
                           float divisor)
{
    if (outputs == nullptr || inputs == nullptr || frames == 0 || outputCount <= 0 || inputCount <= 0)
        return;
    const int n = (int)frames;
    if (inputCount == 1) {
        if (outputs[0] != inputs[0])
            kitCopy_32f(inputs[0], outputs[0], n);
        return;
    }
    if (inputCount == 2) {
        for (int c = 0; c < 2 && c < outputCount; ++c) {
            if (outputs[c] != inputs[c])
                kitCopy_32f(inputs[c], outputs[c], n);
        }
        return;
    }
    if (outputCount == 2) {
        // L + 0.707 C + LFE + BL (+ SL), R + 0.707 C + LFE + BR (+ SR), in the order of the mask 0x63F; a stream of
        // 3, 4, 5 or 7 channels contributes the channels it has.
        const float g = 1.0f / (divisor > 0.0f ? divisor : 1.0f);
        const float* in[kMaxChannels] = {};
        for (int c = 0; c < inputCount && c < kMaxChannels; ++c)
            in[c] = inputs[c];
        for (int i = 0; i < n; ++i) {
            const float centre = in[2] ? 0.707f * in[2][i] : 0.0f;
            const float lfe = in[3] ? in[3][i] : 0.0f;
            float l = g * (centre + in[0][i] + lfe + (in[4] ? in[4][i] : 0.0f));
            float r = g * (centre + in[1][i] + lfe + (in[5] ? in[5][i] : 0.0f));
            if (in[6])
                l += g * in[6][i];
            if (in[7])
                r += g * in[7][i];
            outputs[0][i] = l;
            outputs[1][i] = r;
        }
        return;
    }
    for (int c = 0; c < outputCount; ++c) {
        if (c < inputCount) {
            if (outputs[c] != inputs[c])
                kitCopy_32f(inputs[c], outputs[c], n);
        } else {
            kitZero_32f(outputs[c], n);
        }
    }
}
