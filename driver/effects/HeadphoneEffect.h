// CHeadphoneEffect: the headphone effect's parameters for a headphone mode and a speaker mode, and the
// virtualiser it owns. None of its operations takes a lock: its control serialises them.
#pragma once

#include "driver/effects/AudioApp.h"
#include "driver/host/WaveFormat.h"

// Speaker-angle code of an angle code and the variant flag; -1 for codes without one.
LONG MapAngleCode(ULONG variant, LONG code);
// Degrees of a crosstalk angle type; other values are kept as they are.
LONG CrosstalkDegrees(LONG type);

class CHeadphoneEffect
{
public:
    // Non-paged pool, "OVRA"; null when the pool has no memory.
    static void* operator new(size_t bytes) noexcept;
    static void operator delete(void* block);

    // The virtualiser is allocated here; it stays null when the pool has none.
    CHeadphoneEffect();
    ~CHeadphoneEffect();
    CHeadphoneEffect(const CHeadphoneEffect&) = delete;
    CHeadphoneEffect& operator=(const CHeadphoneEffect&) = delete;

    void SetOn(ULONG on) { m_on = on; }
    void SetMode(ULONG mode);
    // -1 without a virtualiser.
    int SetFormat(const WAVEFORMATEX& format);
    void SetHeadphoneRoom(ULONG room);
    void SetHeadphoneAngle(LONG code);
    void SetHeadphoneVariant(ULONG variant);
    void SetSpeakerRoom(ULONG room);
    void SetSpeakerAngle(LONG code);
    void SetSpeakerVariant(ULONG variant);
    void SetCrosstalkAngle(LONG type);

    ULONG Mode() const { return m_mode; }
    ULONG HeadphoneRoom() const { return m_headphoneRoom; }
    ULONG HeadphoneVariant() const { return m_headphoneVariant; }
    ULONG SpeakerRoom() const { return m_speakerRoom; }
    ULONG SpeakerVariant() const { return m_speakerVariant; }
    LONG HeadphoneAngle() const { return m_headphoneAngle; }
    LONG CrosstalkAngle() const { return m_crosstalkAngle; }
    AudioApp* Virtualiser() const { return m_virtualiser; }

    // The stream's channels (planar, at most 512 frames) to stereo in channels 0 and 1: the virtualiser when on,
    // else the fallback down-mix at half level.
    void Process(float* const* channels, ULONG frames);

private:
    // The room of the mode the setter belongs to reaches the virtualiser when that mode is current.
    void ApplyRoom(ULONG mode);

    AudioApp* m_virtualiser = nullptr;
    ULONG m_mode = 0;
    ULONG m_on = 0;
    ULONG m_speakerRoom = 1;
    ULONG m_headphoneRoom = 1;
    LONG m_speakerAngle = 40;
    LONG m_headphoneAngle = 40;
    LONG m_crosstalkAngle = 20;
    ULONG m_speakerVariant = 0;
    ULONG m_headphoneVariant = 0;
    ULONG m_channels = 8;
};
