// CHeadphoneEffect: parameters of both modes and the hand-over to the virtualiser.
#include "driver/effects/HeadphoneEffect.h"

#include "driver/effects/DspControl.h"
#include "driver/host/Pool.h"

namespace {

struct AngleRow
{
    LONG code;
    LONG alias;
    LONG withVariant;
    LONG withoutVariant;
};
const AngleRow kAngleRows[] = {
    {0, 25, 25, 24}, {1, 30, 30, 29}, {2, 35, 35, 34}, {3, 40, 40, 39}, {31, 31, 31, 31},
};

const LONG kCrosstalkDegrees[] = {5, 10, 15, 20, 30};

}  // namespace

LONG MapAngleCode(ULONG variant, LONG code)
{
    for (const AngleRow& row : kAngleRows)
        if (code == row.code || code == row.alias)
            return variant ? row.withVariant : row.withoutVariant;
    return -1;
}

LONG CrosstalkDegrees(LONG type)
{
    if (type >= 0 && type < static_cast<LONG>(ARRAYSIZE(kCrosstalkDegrees)))
        return kCrosstalkDegrees[type];
    return type;
}

void* CHeadphoneEffect::operator new(size_t bytes) noexcept
{
    return ExAllocatePoolWithTag(NonPagedPoolNx, bytes, kDspEffectTag);
}

void CHeadphoneEffect::operator delete(void* block)
{
    if (block)
        ExFreePoolWithTag(block, kDspEffectTag);
}

CHeadphoneEffect::CHeadphoneEffect() : m_virtualiser(new AudioApp()) {}

CHeadphoneEffect::~CHeadphoneEffect()
{
    delete m_virtualiser;
}

void CHeadphoneEffect::SetMode(ULONG mode)
{
    m_mode = mode;
    if (m_virtualiser)
        m_virtualiser->Fir().SetCrosstalkAngle(m_mode ? m_crosstalkAngle : 0);
}

void CHeadphoneEffect::SetCrosstalkAngle(LONG type)
{
    m_crosstalkAngle = CrosstalkDegrees(type);
    if (m_virtualiser)
        m_virtualiser->Fir().SetCrosstalkAngle(m_mode ? m_crosstalkAngle : 0);
}

int CHeadphoneEffect::SetFormat(const WAVEFORMATEX& format)
{
    m_channels = format.nChannels;
    if (!m_virtualiser)
        return -1;
    return m_virtualiser->SetFormat(format.nSamplesPerSec, AudioApp::kMaxChannels, format.nChannels, 256);
}

void CHeadphoneEffect::ApplyRoom(ULONG mode)
{
    if (!m_virtualiser || (m_mode != 0) != (mode != 0))
        return;
    if (mode)
        m_virtualiser->Fir().SelectRoom(static_cast<int>(m_speakerRoom),
                                        MapAngleCode(m_speakerVariant, m_speakerAngle));
    else
        m_virtualiser->Fir().SelectRoom(static_cast<int>(m_headphoneRoom),
                                        MapAngleCode(m_headphoneVariant, m_headphoneAngle));
}

void CHeadphoneEffect::SetHeadphoneRoom(ULONG room)
{
    m_headphoneRoom = room;
    ApplyRoom(0);
}

void CHeadphoneEffect::SetHeadphoneAngle(LONG code)
{
    m_headphoneAngle = code;
    ApplyRoom(0);
}

void CHeadphoneEffect::SetHeadphoneVariant(ULONG variant)
{
    m_headphoneVariant = variant;
    ApplyRoom(0);
}

void CHeadphoneEffect::SetSpeakerRoom(ULONG room)
{
    m_speakerRoom = room;
    ApplyRoom(1);
}

void CHeadphoneEffect::SetSpeakerAngle(LONG code)
{
    m_speakerAngle = code;
    ApplyRoom(1);
}

void CHeadphoneEffect::SetSpeakerVariant(ULONG variant)
{
    m_speakerVariant = variant;
    ApplyRoom(1);
}

void CHeadphoneEffect::Process(float* const* channels, ULONG frames)
{
    const int count = static_cast<int>(m_channels);
    if (m_on && m_virtualiser)
        m_virtualiser->Process(channels, 2, channels, count, frames);
    else
        AudioApp::MapChannels(channels, 2, channels, count, frames, 2.0f);
}
