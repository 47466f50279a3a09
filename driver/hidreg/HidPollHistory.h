// The status history of the polled HID-register device: the last 30 reports' status bit, and the attenuation
// state it drives (pass, attenuate, silence) with the forced mute of unit 11.
#pragma once

#include "driver/host/Kernel.h"

inline constexpr ULONG kHidPollSamples = 30;

// Modes of the attenuation stage.
enum HidAttenuationMode : ULONG
{
    AttenuationPass = 0,
    AttenuationQuarter = 1,
    AttenuationSilence = 2,
};

struct HidPollHistory
{
    UCHAR samples[kHidPollSamples];  // 1 when bit 4 of the report's first byte was clear
    ULONG next;
    ULONG state;  // 0 pass, 1 attenuate, 2 silence
};

struct HidPollAction
{
    bool changed;      // when false, nothing else is meaningful
    UCHAR forcedMute;  // for unit 11
    HidAttenuationMode mode;
};

// The history after the first report: every sample 0 but the first, state 0.
HidPollHistory StartHidPollHistory(UCHAR firstReportByte);
// Records one later report and says what changes: all 30 clear polls silence, all 30 set pass with the forced
// mute, a mix from state 0 attenuates.
HidPollAction StepHidPollHistory(HidPollHistory& history, UCHAR reportByte);
