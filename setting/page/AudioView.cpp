// The audio view's rules on plain values (see AudioView.h).
#include "setting/page/AudioView.h"

#include "public/ProgramMessages.h"
#include "public/StoreSchemaTables.h"

namespace {

// Preset 10's curve also stands in for a manual curve whose preset file is no longer listed.
constexpr int kFallbackPreset = 10;

bool IsPreset(int mode)
{
    return mode >= 1 && mode <= EQ_PRESET_COUNT;
}

}  // namespace

int ClampEqStep(LONG_PTR step)
{
    return step < 0 ? 0 : step > EQ_STEP_MAX ? EQ_STEP_MAX : static_cast<int>(step);
}

int ClampLevel(LONG_PTR level)
{
    return level < 0 ? 0 : level > LEVEL_MAX ? LEVEL_MAX : static_cast<int>(level);
}

EqButtonStates EqButtonStatesFor(int mode, bool nameEmpty, bool audioView)
{
    EqButtonStates states = {};
    states.newPresetShown = audioView;
    states.manualAlternateLook = !nameEmpty;
    if (IsPreset(mode)) {
        states.setsButtons = true;
        states.presetOn[mode - 1] = true;
    } else if (mode == EQ_MODE_MANUAL) {
        states.setsButtons = true;
        states.manualOn = true;
        states.newPresetOn = nameEmpty;
        states.newPresetEnabled = true;
        states.nameControlsEnabled = true;
    }
    return states;
}

BOOL EqCurveFor(int mode, const _ProfileInfo& profile, int (&steps)[EQ_BAND_COUNT])
{
    if (!IsPreset(mode) && mode != EQ_MODE_MANUAL)
        return FALSE;
    for (int band = 0; band < EQ_BAND_COUNT; ++band)
        steps[band] = mode == EQ_MODE_MANUAL ? profile.EqSlider[band] : kEqPresets[mode - 1][band];
    return TRUE;
}

ProfileSend ProfileSendFor(const _ProfileInfo& profile, bool fallbackCurve)
{
    ProfileSend send = {};
    send.surroundOn = profile.OvraSurrendSW != 0;
    send.monitorMuted = profile.MonitorSW == 0;
    send.micLevel = ClampLevel(profile.MicInValue);
    send.monitorLevel = ClampLevel(profile.MonitorValue);
    send.posts[0] = {WM_KALVOR_SET_SURROUND, send.surroundOn ? 1u : 0u, 0};
    send.posts[1] = {WM_KALVOR_SET_MONITOR_MUTE, send.monitorMuted ? 1u : 0u, 0};
    send.posts[2] = {WM_KALVOR_SET_MIC_LEVEL, 0, send.micLevel};
    send.posts[3] = {WM_KALVOR_SET_MONITOR_LEVEL, 0, send.monitorLevel};
    for (int band = 0; band < EQ_BAND_COUNT; ++band) {
        send.bands[band] = ClampEqStep(fallbackCurve ? kEqPresets[kFallbackPreset - 1][band] : profile.EqSlider[band]);
        send.posts[4 + band] = {WM_KALVOR_SET_EQ_BAND, static_cast<WPARAM>(band + 1), send.bands[band]};
    }
    return send;
}

SliderChange ApplySliderMove(_ProfileInfo& profile, WPARAM position, LPARAM controlId)
{
    SliderChange change = {};
    if (controlId >= SLIDER_EQ_FIRST && controlId <= SLIDER_EQ_LAST) {
        const int band = static_cast<int>(controlId - SLIDER_EQ_FIRST);
        const int value = position > EQ_STEP_MAX ? EQ_STEP_MAX : static_cast<int>(position);
        change.handled = change.band = true;
        change.toManual = profile.EqMode != EQ_MODE_MANUAL;
        profile.EqMode = EQ_MODE_MANUAL;
        profile.EqSlider[band] = value;
        change.post = {WM_KALVOR_SET_EQ_BAND, static_cast<WPARAM>(band + 1), value};
    } else if (controlId == SLIDER_MIC || controlId == SLIDER_MONITOR) {
        const int value = position > LEVEL_MAX ? LEVEL_MAX : static_cast<int>(position);
        change.handled = true;
        if (controlId == SLIDER_MIC) {
            profile.MicInValue = value;
            change.post = {WM_KALVOR_SET_MIC_LEVEL, 0, value};
        } else {
            profile.MonitorValue = value;
            change.post = {WM_KALVOR_SET_MONITOR_LEVEL, 0, value};
        }
    }
    return change;
}

AudioStateChange ApplyAudioState(_ProfileInfo& profile, WPARAM item, LPARAM value)
{
    switch (item) {
    case AUDIO_ITEM_SURROUND:
        profile.OvraSurrendSW = value != 0;
        return {AUDIO_ITEM_SURROUND, profile.OvraSurrendSW};
    case AUDIO_ITEM_NOISE_CANCEL:
        profile.NoiseConcellationSW = value != 0;
        return {AUDIO_ITEM_NOISE_CANCEL, profile.NoiseConcellationSW};
    case AUDIO_ITEM_MIC_LEVEL:
        profile.MicInValue = ClampLevel(value);
        return {AUDIO_ITEM_MIC_LEVEL, profile.MicInValue};
    case AUDIO_ITEM_MONITOR_LEVEL:
        profile.MonitorValue = ClampLevel(value);
        return {AUDIO_ITEM_MONITOR_LEVEL, profile.MonitorValue};
    case AUDIO_ITEM_MONITOR_MUTE:
        profile.MonitorSW = value == 1 ? 0 : 1;
        return {AUDIO_ITEM_MONITOR_MUTE, value == 1};
    default:
        return {0, 0};
    }
}

int ApplyEqState(_ProfileInfo& profile, bool& echo, bool dragging, WPARAM band, LPARAM step)
{
    if (echo) {
        echo = false;
        return 0;
    }
    if (dragging || band < 1 || band > EQ_BAND_COUNT)
        return 0;
    const int value = ClampEqStep(step);
    if (profile.EqSlider[band - 1] == value)
        return 0;
    profile.EqSlider[band - 1] = value;
    return static_cast<int>(band);
}
