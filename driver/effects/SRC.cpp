// SRC: the converters of the headphone virtualiser.
#include "driver/effects/SRC.h"

#include "driver/dsp/DspSupport.h"
#include "driver/host/Pool.h"
#include "driver/kit/Kit.h"

#include <cstring>

// Factor 1 is a gentle low-pass that the 48 and 32 kHz streams still pass through; factor 2 cuts at about a
// quarter of the higher rate.
const float SRC::kTaps[SRC::kMaxFactor][8] = {
    {0.16666667f, 0.5f, 0.5f, 0.16666667f, 1.0f, 0.0f, 0.33333334f, 0.0f},
    {0.063855924f, 0.19156778f, 0.19156778f, 0.063855924f, 1.0f, -0.96577972f, 0.58264416f, -0.10601705f},
};

SRC::SRC(ULONG processingRate, ULONG streamRate, LONG linearPhase)
    : m_processingRate(processingRate), m_streamRate(streamRate), m_direction(0), m_factor(1), m_downPhase(0),
      m_upPhase(0), m_linearDown(LinearPhaseIIR::kDefaultTail), m_linearUp(LinearPhaseIIR::kDefaultTail),
      m_work(nullptr), m_linearPhase(linearPhase)
{
    const SIZE_T bytes = kWorkFrames * sizeof(float);
    m_work = static_cast<float*>(ExAllocatePoolWithTag(NonPagedPool, bytes, kPoolTag));
    if (m_work != nullptr)
        memset(m_work, 0, bytes);
    Configure(streamRate);
}

SRC::~SRC()
{
    if (m_work != nullptr)
        ExFreePoolWithTag(m_work, kPoolTag);
}

bool SRC::IsValid() const
{
    return m_work != nullptr && m_linearDown.IsValid() && m_linearUp.IsValid();
}

void SRC::RateFactor(ULONG processingRate, ULONG streamRate, LONG* direction, LONG* factor)
{
    if (streamRate == 0 || processingRate == 0 || streamRate == processingRate) {
        *direction = 0;
        *factor = 1;
    } else if (streamRate > processingRate) {
        *direction = 1;
        *factor = (LONG)(streamRate / processingRate);
    } else {
        *direction = -1;
        *factor = (LONG)(processingRate / streamRate);
    }
}

void SRC::Configure(ULONG streamRate)
{
    m_streamRate = streamRate;
    RateFactor(m_processingRate, streamRate, &m_direction, &m_factor);
    m_downPhase = 0;
    m_upPhase = 0;
    const float* taps = kTaps[HasTaps(m_factor) ? m_factor - 1 : 0];
    m_linearDown.SetTaps(taps);
    m_linearUp.SetTaps(taps);
    m_plainDown.SetTaps(taps);
    m_plainUp.SetTaps(taps);
    if (m_work != nullptr)
        kitZero_32f(m_work, kWorkFrames);
}

void SRC::Filter(bool down, float* output, const float* input, int n)
{
    if (m_linearPhase) {
        (down ? m_linearDown : m_linearUp).Process(output, input, n);
    } else {
        (down ? m_plainDown : m_plainUp).Process(input, output, n);
    }
}

void SRC::Down(float* output, const float* input, int n)
{
    DSP_ASSERT((n % m_factor) == 0);
    DSP_ASSERT(n <= LinearPhaseIIR::kMaxBlock);
    if (n <= 0 || m_work == nullptr || n > LinearPhaseIIR::kMaxBlock)
        return;
    Filter(true, m_work, input, n);
    int kept = 0;
    kitSampleDown_32f(m_work, n, output, &kept, m_factor, &m_downPhase);
}

void SRC::Up(float* output, const float* input, int n)
{
    const int outLen = n * m_factor;
    DSP_ASSERT(outLen <= LinearPhaseIIR::kMaxBlock);
    if (n <= 0 || m_work == nullptr || outLen > LinearPhaseIIR::kMaxBlock)
        return;
    kitZero_32f(m_work, outLen);
    int spread = 0;
    kitSampleUp_32f(input, n, m_work, &spread, m_factor, &m_upPhase);
    Filter(false, output, m_work, outLen);
    kitMulC_32f_I((float)m_factor, output, outLen);
}

namespace {

const int kMaxMany = 8;

}  // namespace

// The converters run their filters together when every one has its work buffer, filters linear-phase and
// shares the first one's factor; otherwise one by one.
bool SRC::CanJoin(SRC* const* converters, int count)
{
    if (count > kMaxMany)
        return false;
    for (int c = 0; c < count; ++c) {
        const SRC* s = converters[c];
        if (s->m_work == nullptr || !s->m_linearPhase || s->m_factor != converters[0]->m_factor)
            return false;
    }
    return true;
}

void SRC::DownMany(SRC* const* converters, float* const* outputs, const float* const* inputs, int count, int n)
{
    if (count <= 0)
        return;
    const LONG factor = converters[0]->m_factor;
    if (n <= 0 || n > LinearPhaseIIR::kMaxBlock || (n % factor) != 0 || !CanJoin(converters, count)) {
        for (int c = 0; c < count; ++c)
            converters[c]->Down(outputs[c], inputs[c], n);
        return;
    }
    LinearPhaseIIR* filters[kMaxMany];
    float* work[kMaxMany];
    for (int c = 0; c < count; ++c) {
        filters[c] = &converters[c]->m_linearDown;
        work[c] = converters[c]->m_work;
    }
    LinearPhaseIIR::ProcessMany(filters, work, inputs, count, n);
    for (int c = 0; c < count; ++c) {
        int kept = 0;
        kitSampleDown_32f(work[c], n, outputs[c], &kept, factor, &converters[c]->m_downPhase);
    }
}

void SRC::UpMany(SRC* const* converters, float* const* outputs, const float* const* inputs, int count, int n)
{
    if (count <= 0)
        return;
    const LONG factor = converters[0]->m_factor;
    const int outLen = n * factor;
    if (n <= 0 || outLen > LinearPhaseIIR::kMaxBlock || !CanJoin(converters, count)) {
        for (int c = 0; c < count; ++c)
            converters[c]->Up(outputs[c], inputs[c], n);
        return;
    }
    LinearPhaseIIR* filters[kMaxMany];
    const float* work[kMaxMany];
    for (int c = 0; c < count; ++c) {
        SRC* s = converters[c];
        kitZero_32f(s->m_work, outLen);
        int spread = 0;
        kitSampleUp_32f(inputs[c], n, s->m_work, &spread, factor, &s->m_upPhase);
        filters[c] = &s->m_linearUp;
        work[c] = s->m_work;
    }
    LinearPhaseIIR::ProcessMany(filters, outputs, work, count, outLen);
    for (int c = 0; c < count; ++c)
        kitMulC_32f_I((float)factor, outputs[c], outLen);
}
