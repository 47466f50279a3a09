// The audio view's rules: button states per mode, the profile's posts in order and in range, slider moves
// and the service's reports from any sender.
#include "public/ProgramMessages.h"
#include "setting/page/AudioView.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

_ProfileInfo Profile()
{
    _ProfileInfo profile = {};
    profile.OvraSurrendSW = 1;
    profile.MonitorSW = 1;
    profile.MicInValue = 60;
    profile.MonitorValue = 30;
    profile.EqMode = 5;
    for (int band = 0; band < EQ_BAND_COUNT; ++band)
        profile.EqSlider[band] = 20 + band;
    return profile;
}

TEST(AudioView, EqButtonStatesPerModeNameAndView)
{
    struct Row
    {
        const char* name;
        int mode;
        bool nameEmpty, audioView;
        bool sets, manualOn, newPresetOn, newPresetEnabled, nameControls, shown, alternate;
        int presetOn;  // 0: none
    };
    const Row rows[] = {
        {"preset 5", 5, true, true, true, false, false, false, false, true, false, 5},
        {"preset 12 named", 12, false, true, true, false, false, false, false, true, true, 12},
        {"manual unnamed", 13, true, true, true, true, true, true, true, true, false, 0},
        {"manual named", 13, false, true, true, true, false, true, true, true, true, 0},
        {"manual off the audio view", 13, false, false, true, true, false, true, true, false, true, 0},
        {"mode 0 touches only the edit and the look", 0, false, true, false, false, false, false, false, true, true, 0},
        {"mode 14", 14, true, false, false, false, false, false, false, false, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const EqButtonStates states = EqButtonStatesFor(row.mode, row.nameEmpty, row.audioView);
        EXPECT_EQ(states.setsButtons, row.sets);
        EXPECT_EQ(states.manualOn, row.manualOn);
        EXPECT_EQ(states.newPresetOn, row.newPresetOn);
        EXPECT_EQ(states.newPresetEnabled, row.newPresetEnabled);
        EXPECT_EQ(states.nameControlsEnabled, row.nameControls);
        EXPECT_EQ(states.newPresetShown, row.shown);
        EXPECT_EQ(states.manualAlternateLook, row.alternate);
        for (int preset = 1; preset <= EQ_PRESET_COUNT; ++preset)
            EXPECT_EQ(states.presetOn[preset - 1], preset == row.presetOn) << preset;
    }
}

TEST(AudioView, ProfileIsPostedInOrderAndInRange)
{
    _ProfileInfo profile = Profile();
    profile.MonitorSW = 0;
    profile.MicInValue = 250;
    profile.MonitorValue = -3;
    profile.EqSlider[2] = 41;
    profile.EqSlider[7] = -1;
    const _ProfileInfo stored = profile;
    const ProfileSend send = ProfileSendFor(profile, false);
    const AudioPost expected[] = {
        {WM_KALVOR_SET_SURROUND, 1, 0},      {WM_KALVOR_SET_MONITOR_MUTE, 1, 0}, {WM_KALVOR_SET_MIC_LEVEL, 0, 100},
        {WM_KALVOR_SET_MONITOR_LEVEL, 0, 0}, {WM_KALVOR_SET_EQ_BAND, 1, 20},     {WM_KALVOR_SET_EQ_BAND, 2, 21},
        {WM_KALVOR_SET_EQ_BAND, 3, 40},      {WM_KALVOR_SET_EQ_BAND, 4, 23},     {WM_KALVOR_SET_EQ_BAND, 5, 24},
        {WM_KALVOR_SET_EQ_BAND, 6, 25},      {WM_KALVOR_SET_EQ_BAND, 7, 26},     {WM_KALVOR_SET_EQ_BAND, 8, 0},
        {WM_KALVOR_SET_EQ_BAND, 9, 28},      {WM_KALVOR_SET_EQ_BAND, 10, 29},
    };
    for (size_t i = 0; i < sizeof(expected) / sizeof(expected[0]); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(send.posts[i].message, expected[i].message);
        EXPECT_EQ(send.posts[i].wParam, expected[i].wParam);
        EXPECT_EQ(send.posts[i].lParam, expected[i].lParam);
    }
    EXPECT_TRUE(send.surroundOn);
    EXPECT_TRUE(send.monitorMuted);
    EXPECT_EQ(send.micLevel, 100);
    EXPECT_EQ(send.monitorLevel, 0);
    EXPECT_EQ(send.bands[2], 40);
    EXPECT_EQ(send.bands[7], 0);
    // The stored fields stay as they were.
    EXPECT_EQ(memcmp(&stored, &profile, sizeof(profile)), 0);
}

TEST(AudioView, MissingManualCurveSendsTheFallbackCurve)
{
    const ProfileSend send = ProfileSendFor(Profile(), true);
    const int fallback[EQ_BAND_COUNT] = {18, 19, 22, 23, 25, 27, 20, 16, 11, 12};
    for (int band = 0; band < EQ_BAND_COUNT; ++band) {
        EXPECT_EQ(send.bands[band], fallback[band]);
        EXPECT_EQ(send.posts[4 + band].lParam, fallback[band]);
    }
}

TEST(AudioView, SliderMovesStoreAndPostInRange)
{
    struct Row
    {
        const char* name;
        WPARAM position;
        LPARAM id;
        bool handled, band, toManual;
        AudioPost post;
    };
    const Row rows[] = {
        {"band 3 from preset 5", 7, 11003, true, true, true, {WM_KALVOR_SET_EQ_BAND, 3, 7}},
        {"band 10 above 40", 41, 11010, true, true, true, {WM_KALVOR_SET_EQ_BAND, 10, 40}},
        {"band 1 negative counts as 40",
         static_cast<WPARAM>(-1),
         11001,
         true,
         true,
         true,
         {WM_KALVOR_SET_EQ_BAND, 1, 40}},
        {"microphone above 100", 101, 11011, true, false, false, {WM_KALVOR_SET_MIC_LEVEL, 0, 100}},
        {"monitor", 55, 11012, true, false, false, {WM_KALVOR_SET_MONITOR_LEVEL, 0, 55}},
        {"a lighting marker", 5, 10008, false, false, false, {0, 0, 0}},
        {"below the bands", 5, 11000, false, false, false, {0, 0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        _ProfileInfo profile = Profile();
        const _ProfileInfo before = profile;
        const SliderChange change = ApplySliderMove(profile, row.position, row.id);
        EXPECT_EQ(change.handled, row.handled);
        EXPECT_EQ(change.band, row.band);
        EXPECT_EQ(change.toManual, row.toManual);
        EXPECT_EQ(change.post.message, row.post.message);
        EXPECT_EQ(change.post.wParam, row.post.wParam);
        EXPECT_EQ(change.post.lParam, row.post.lParam);
        if (row.band) {
            EXPECT_EQ(profile.EqMode, EQ_MODE_MANUAL);
            EXPECT_EQ(profile.EqSlider[row.post.wParam - 1], row.post.lParam);
        } else if (row.id == SLIDER_MIC) {
            EXPECT_EQ(profile.MicInValue, row.post.lParam);
        } else if (row.id == SLIDER_MONITOR) {
            EXPECT_EQ(profile.MonitorValue, row.post.lParam);
        } else {
            EXPECT_EQ(memcmp(&before, &profile, sizeof(profile)), 0);
        }
    }
    _ProfileInfo manual = Profile();
    manual.EqMode = EQ_MODE_MANUAL;
    EXPECT_FALSE(ApplySliderMove(manual, 3, 11002).toManual);
}

TEST(AudioView, AudioReportsFromAnySenderAreStoredInRange)
{
    struct Row
    {
        const char* name;
        WPARAM item;
        LPARAM value;
        int shownItem, shown;
        int surround, noise, mic, monitor, monitorSW;
    };
    const Row rows[] = {
        {"surround off", 1, 0, 1, 0, 0, 0, 60, 30, 1},
        {"surround 7 is on", 1, 7, 1, 1, 1, 0, 60, 30, 1},
        {"noise cancel on", 2, 1, 2, 1, 1, 1, 60, 30, 1},
        {"microphone 40", 3, 40, 3, 40, 1, 0, 40, 30, 1},
        {"microphone 250", 3, 250, 3, 100, 1, 0, 100, 30, 1},
        {"monitor -5", 4, -5, 4, 0, 1, 0, 60, 0, 1},
        {"muted", 5, 1, 5, 1, 1, 0, 60, 30, 0},
        {"heard", 5, 0, 5, 0, 1, 0, 60, 30, 1},
        {"mute 2 is heard", 5, 2, 5, 0, 1, 0, 60, 30, 1},
        {"mute -1 is heard", 5, -1, 5, 0, 1, 0, 60, 30, 1},
        {"item 6", 6, 1, 0, 0, 1, 0, 60, 30, 1},
        {"item 0", 0, 1, 0, 0, 1, 0, 60, 30, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        _ProfileInfo profile = Profile();
        const AudioStateChange change = ApplyAudioState(profile, row.item, row.value);
        EXPECT_EQ(change.item, row.shownItem);
        EXPECT_EQ(change.shown, row.shown);
        EXPECT_EQ(profile.OvraSurrendSW, row.surround);
        EXPECT_EQ(profile.NoiseConcellationSW, row.noise);
        EXPECT_EQ(profile.MicInValue, row.mic);
        EXPECT_EQ(profile.MonitorValue, row.monitor);
        EXPECT_EQ(profile.MonitorSW, row.monitorSW);
    }
}

TEST(AudioView, BandReportsSkipTheEchoAndTheDragAndStayInRange)
{
    struct Row
    {
        const char* name;
        bool echo, dragging;
        WPARAM band;
        LPARAM step;
        int shownBand, stored;  // stored: band 3's step afterwards
        bool echoAfter;
    };
    const Row rows[] = {
        {"taken", false, false, 3, 9, 3, 9, false},
        {"the echo is dropped once", true, false, 3, 9, 0, 22, false},
        {"the echo goes first, also while dragging", true, true, 3, 9, 0, 22, false},
        {"dropped while dragging", false, true, 3, 9, 0, 22, false},
        {"unchanged", false, false, 3, 22, 0, 22, false},
        {"above 40", false, false, 3, 99, 3, 40, false},
        {"negative", false, false, 3, -4, 3, 0, false},
        {"band 0", false, false, 0, 9, 0, 22, false},
        {"band 11", false, false, 11, 9, 0, 22, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        _ProfileInfo profile = Profile();
        bool echo = row.echo;
        EXPECT_EQ(ApplyEqState(profile, echo, row.dragging, row.band, row.step), row.shownBand);
        EXPECT_EQ(profile.EqSlider[2], row.stored);
        EXPECT_EQ(echo, row.echoAfter);
        EXPECT_EQ(profile.EqMode, 5);
    }
}

TEST(AudioView, CurvesOfPresetsAndTheManualMode)
{
    _ProfileInfo profile = Profile();
    int steps[EQ_BAND_COUNT] = {};
    ASSERT_TRUE(EqCurveFor(2, profile, steps));
    for (int step : steps)
        EXPECT_EQ(step, 20);
    ASSERT_TRUE(EqCurveFor(13, profile, steps));
    EXPECT_EQ(steps[9], 29);
    EXPECT_FALSE(EqCurveFor(0, profile, steps));
    EXPECT_FALSE(EqCurveFor(14, profile, steps));
}

}  // namespace
