// The audio view's rules on plain values: the equaliser buttons' states for a mode, the ordered posts that
// bring the headset to a profile, and what a slider move or a service report changes in the profile.
#pragma once

#include "setting/store/ProfileRecords.h"

constexpr int LEVEL_MAX = 100;  // microphone and monitor levels, 0 to 100

// Control ids of the audio sliders.
constexpr int SLIDER_EQ_FIRST = 11001;  // band 1; band b is 11000 + b
constexpr int SLIDER_EQ_LAST = 11010;
constexpr int SLIDER_MIC = 11011;
constexpr int SLIDER_MONITOR = 11012;

struct AudioPost
{
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Values from any sender, into their ranges.
int ClampEqStep(LONG_PTR step);  // 0 to EQ_STEP_MAX
int ClampLevel(LONG_PTR level);  // 0 to LEVEL_MAX

// The equaliser buttons for a mode. Every mode hides the name edit and shows the new-preset button
// only on the audio view; modes outside 1 to 13 leave the other buttons as they are (setsButtons false).
struct EqButtonStates
{
    bool newPresetShown;
    bool manualAlternateLook;  // the preset name button has a text
    bool setsButtons;
    bool presetOn[EQ_PRESET_COUNT];
    bool manualOn;
    bool newPresetOn;
    bool newPresetEnabled;
    bool nameControlsEnabled;  // name button, name edit, save and delete buttons
};
EqButtonStates EqButtonStatesFor(int mode, bool nameEmpty, bool audioView);

// The ten steps a mode puts on the bands: 1 to 12 the preset's curve, 13 the profile's own bands.
// FALSE for any other mode.
BOOL EqCurveFor(int mode, const _ProfileInfo& profile, int (&steps)[EQ_BAND_COUNT]);

// What brings the headset to a profile, in posting order: surround, monitor mute, microphone level,
// monitor level, bands 1 to 10; and what the controls show. Out-of-range stored values are posted
// and shown in range; fallbackCurve puts the fallback preset's curve on the bands instead.
struct ProfileSend
{
    AudioPost posts[4 + EQ_BAND_COUNT];
    bool surroundOn;
    bool monitorMuted;
    int micLevel;
    int monitorLevel;
    int bands[EQ_BAND_COUNT];
};
ProfileSend ProfileSendFor(const _ProfileInfo& profile, bool fallbackCurve);

// A slider move (position as the slider posts it, control id): the profile change and the post.
// Positions above the slider's maximum count as the maximum, compared without sign.
struct SliderChange
{
    bool handled;   // an audio slider
    bool band;      // an equaliser band: the echo flag is set and the mode becomes manual
    bool toManual;  // the mode was a preset: the buttons follow the manual mode
    AudioPost post;
};
SliderChange ApplySliderMove(_ProfileInfo& profile, WPARAM position, LPARAM controlId);

// A WM_KALVOR_AUDIO_STATE report (item, value) from any sender, stored in range: levels 0 to 100, the
// switches on for any value but 0, the monitor muted only for 1. item 0 when nothing changed.
struct AudioStateChange
{
    int item;
    int shown;  // switch on, level, or monitor-mute button pressed
};
AudioStateChange ApplyAudioState(_ProfileInfo& profile, WPARAM item, LPARAM value);

// A WM_KALVOR_EQ_STATE report (band, step): the first report after the page's own band post only clears
// the echo flag, reports while the button is held on the page are dropped, and a changed band is stored
// in 0 to 40. Returns the band whose slider shows the new step, 0 when none.
int ApplyEqState(_ProfileInfo& profile, bool& echo, bool dragging, WPARAM band, LPARAM step);
