// CVistaAudioControl: mute and volume of the default render endpoint through its endpoint volume
// interface. Each operation makes the whole round (COM, enumerator, endpoint, interface, one call)
// and releases what it obtained.
#pragma once

#include <windows.h>

// The enumerator's class and the endpoint volume interface, as Core Audio numbers them.
extern const CLSID CLSID_KalvorDeviceEnumerator;
extern const IID IID_KalvorEndpointVolume;

class CVistaAudioControl
{
public:
    CVistaAudioControl() = default;
    virtual ~CVistaAudioControl() = default;

    // -1 at the first step that fails, else as named.
    int GetMute(BOOL* mute);  // the mute value
    int SetMute(BOOL mute);   // 1
    int GetVolumeScalar(float* level);
    int SetVolumeLevel(float decibels);
    int StepUp();
    int StepDown();
};
