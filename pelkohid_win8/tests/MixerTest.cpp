// The mixer class over a scripted mixer: the calls it makes, steps that stop at the ends, controls
// that were not found, the device search; and winmm's mixer without a sound card.
#include "pelkohid_win8/PelkohidDlg.h"
#include "pelkohid_win8/WTMixer.h"

#include <gtest/gtest.h>

#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr DWORD kSpeakerLine = 10;
constexpr DWORD kWaveOutLine = 20;

const std::map<DWORD, std::string> kTypeNames = {
    {MIXERCONTROL_CONTROLTYPE_ONOFF, "onoff"},   {MIXERCONTROL_CONTROLTYPE_MUTE, "mute"},
    {MIXERCONTROL_CONTROLTYPE_VOLUME, "volume"}, {MIXERCONTROL_CONTROLTYPE_BASS, "bass"},
    {MIXERCONTROL_CONTROLTYPE_TREBLE, "treble"}, {MIXERCONTROL_CONTROLTYPE_PEAKMETER, "peak"},
};

// One scripted mixer for the program: devices, which have a speaker line, controls by type with
// their values (a control's id is its type's place in kTypeNames, from 1), and every call made.
struct FakeMixer
{
    UINT devices = 1;
    std::vector<bool> opens = {true};
    std::vector<bool> speakers = {true};
    std::map<DWORD, DWORD> values;  // by control type
    DWORD peakLeft = 0x111, peakRight = 0x222;
    std::vector<std::string> calls;
    int openHandles = 0;
};

FakeMixer g_mixer;

DWORD IdOf(DWORD type)
{
    return static_cast<DWORD>(std::distance(kTypeNames.begin(), kTypeNames.find(type))) + 1;
}

DWORD* ValueOfId(DWORD id)
{
    for (auto& entry : g_mixer.values) {
        if (IdOf(entry.first) == id)
            return &entry.second;
    }
    return nullptr;
}

UINT WINAPI FakeGetNumDevs()
{
    g_mixer.calls.push_back("devs");
    return g_mixer.devices;
}

MMRESULT WINAPI FakeOpen(LPHMIXER mixer, UINT id, DWORD_PTR, DWORD_PTR, DWORD flags)
{
    g_mixer.calls.push_back("open " + std::to_string(id));
    EXPECT_EQ(static_cast<DWORD>(CALLBACK_WINDOW), flags);
    if (id >= g_mixer.opens.size() || !g_mixer.opens[id])
        return MMSYSERR_NODRIVER;
    ++g_mixer.openHandles;
    *mixer = reinterpret_cast<HMIXER>(static_cast<UINT_PTR>(0x100 + id));
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeClose(HMIXER mixer)
{
    g_mixer.calls.push_back("close " + std::to_string(reinterpret_cast<UINT_PTR>(mixer) - 0x100));
    --g_mixer.openHandles;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeGetLineInfo(HMIXEROBJ mixer, LPMIXERLINEW line, DWORD flags)
{
    EXPECT_EQ(static_cast<DWORD>(MIXER_OBJECTF_HMIXER | MIXER_GETLINEINFOF_COMPONENTTYPE), flags);
    const UINT_PTR device = reinterpret_cast<UINT_PTR>(mixer) - 0x100;
    if (line->dwComponentType == MIXERLINE_COMPONENTTYPE_DST_SPEAKERS) {
        g_mixer.calls.push_back("line speakers");
        if (device >= g_mixer.speakers.size() || !g_mixer.speakers[device])
            return MIXERR_INVALLINE;
        line->dwLineID = kSpeakerLine;
        return MMSYSERR_NOERROR;
    }
    g_mixer.calls.push_back("line waveout");
    line->dwLineID = kWaveOutLine;
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeGetLineControls(HMIXEROBJ, LPMIXERLINECONTROLSW controls, DWORD flags)
{
    EXPECT_EQ(static_cast<DWORD>(MIXER_OBJECTF_HMIXER | MIXER_GETLINECONTROLSF_ONEBYTYPE), flags);
    EXPECT_EQ(228u, controls->cbmxctrl);
    const DWORD type = controls->dwControlType;
    g_mixer.calls.push_back("find " + kTypeNames.at(type));
    const bool peak = type == MIXERCONTROL_CONTROLTYPE_PEAKMETER;
    if ((controls->dwLineID == kWaveOutLine) != peak || !g_mixer.values.count(type))
        return MIXERR_INVALCONTROL;
    controls->pamxctrl->dwControlID = IdOf(type);
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeGetControlDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    EXPECT_EQ(static_cast<DWORD>(MIXER_OBJECTF_HMIXER | MIXER_GETCONTROLDETAILSF_VALUE), flags);
    EXPECT_EQ(4u, details->cbDetails);
    g_mixer.calls.push_back("read " + std::to_string(details->dwControlID) + " x" + std::to_string(details->cChannels));
    DWORD* value = ValueOfId(details->dwControlID);
    if (!value)
        return MIXERR_INVALCONTROL;
    DWORD* out = static_cast<DWORD*>(details->paDetails);
    if (details->cChannels == 2) {
        out[0] = g_mixer.peakLeft;
        out[1] = g_mixer.peakRight;
    } else {
        out[0] = *value;
    }
    return MMSYSERR_NOERROR;
}

MMRESULT WINAPI FakeSetControlDetails(HMIXEROBJ, LPMIXERCONTROLDETAILS details, DWORD flags)
{
    EXPECT_EQ(static_cast<DWORD>(MIXER_OBJECTF_HMIXER | MIXER_SETCONTROLDETAILSF_VALUE), flags);
    const DWORD written = *static_cast<DWORD*>(details->paDetails);
    g_mixer.calls.push_back("write " + std::to_string(details->dwControlID) + " " + std::to_string(written));
    DWORD* value = ValueOfId(details->dwControlID);
    if (!value)
        return MIXERR_INVALCONTROL;
    *value = written;
    return MMSYSERR_NOERROR;
}

const MixerFunctions kFake = {
    FakeGetNumDevs,       FakeOpen, FakeClose, FakeGetLineInfo, FakeGetLineControls, FakeGetControlDetails,
    FakeSetControlDetails};

class MixerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_mixer = FakeMixer();
        for (const auto& entry : kTypeNames)
            g_mixer.values[entry.first] = 0x10;
    }
    void TearDown() override { EXPECT_EQ(0, g_mixer.openHandles) << "a mixer was left open"; }

    static std::string Read(DWORD type) { return "read " + std::to_string(IdOf(type)) + " x1"; }
};

TEST_F(MixerTest, ConstructionOpensTheSpeakerLineAndReadsEachControlInOrder)
{
    CWTMixer mixer(nullptr, kFake);
    const std::vector<std::string> expected = {
        "devs",
        "open 0",
        "line speakers",
        "find onoff",
        Read(MIXERCONTROL_CONTROLTYPE_ONOFF),
        "find bass",
        Read(MIXERCONTROL_CONTROLTYPE_BASS),
        "find mute",
        Read(MIXERCONTROL_CONTROLTYPE_MUTE),
        "find treble",
        Read(MIXERCONTROL_CONTROLTYPE_TREBLE),
        "find volume",
        Read(MIXERCONTROL_CONTROLTYPE_VOLUME),
        "line waveout",
        "find peak",
        Read(MIXERCONTROL_CONTROLTYPE_PEAKMETER),
    };
    EXPECT_EQ(expected, g_mixer.calls);
    BOOL available[6] = {};
    mixer.GetAvailability(available);
    for (BOOL ok : available)
        EXPECT_TRUE(ok);
    EXPECT_EQ(1u, mixer.GetDeviceCount());
    EXPECT_EQ(0x111u, mixer.GetPeakLeft());
    EXPECT_EQ(0x222u, mixer.GetPeakRight());
}

TEST_F(MixerTest, StepsStopAtTheEndsAndFlagsWriteOneOrZero)
{
    struct Case
    {
        const char* name;
        DWORD type;
        DWORD start;
        MMRESULT (CWTMixer::*step)(DWORD);
        DWORD argument;
        DWORD written;
    };
    const Case cases[] = {
        {"volume up to the cap", MIXERCONTROL_CONTROLTYPE_VOLUME, 0xF000, &CWTMixer::VolumeUp, 0x2000, 0xFFFF},
        {"volume down to the floor", MIXERCONTROL_CONTROLTYPE_VOLUME, 0x1000, &CWTMixer::VolumeDown, 0x2000, 0},
        {"volume up inside", MIXERCONTROL_CONTROLTYPE_VOLUME, 0x1000, &CWTMixer::VolumeUp, 0x0200, 0x1200},
        {"bass up by a 32-bit step", MIXERCONTROL_CONTROLTYPE_BASS, 0x0010, &CWTMixer::BassUp, 0xFFFFFFFF, 0xFFFF},
        {"bass down inside", MIXERCONTROL_CONTROLTYPE_BASS, 0x3000, &CWTMixer::BassDown, 0x1000, 0x2000},
        {"treble up to the cap", MIXERCONTROL_CONTROLTYPE_TREBLE, 0xFFFF, &CWTMixer::TrebleUp, 1, 0xFFFF},
        {"treble down by a 32-bit step", MIXERCONTROL_CONTROLTYPE_TREBLE, 0x10, &CWTMixer::TrebleDown, 0xFFFFFFFF, 0},
        {"set bass", MIXERCONTROL_CONTROLTYPE_BASS, 0, &CWTMixer::SetBass, 0x1234, 0x1234},
        {"set treble", MIXERCONTROL_CONTROLTYPE_TREBLE, 0, &CWTMixer::SetTreble, 0x4321, 0x4321},
        {"set volume", MIXERCONTROL_CONTROLTYPE_VOLUME, 0, &CWTMixer::SetVolume, 0x8000, 0x8000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CWTMixer mixer(nullptr, kFake);
        g_mixer.values[c.type] = c.start;
        g_mixer.calls.clear();
        EXPECT_EQ(MMSYSERR_NOERROR, (mixer.*c.step)(c.argument));
        ASSERT_FALSE(g_mixer.calls.empty());
        EXPECT_EQ("write " + std::to_string(IdOf(c.type)) + " " + std::to_string(c.written), g_mixer.calls.back());
    }
    CWTMixer mixer(nullptr, kFake);
    g_mixer.calls.clear();
    EXPECT_EQ(MMSYSERR_NOERROR, mixer.SetMute(5));
    EXPECT_EQ(MMSYSERR_NOERROR, mixer.SetOnOff(FALSE));
    const std::vector<std::string> expected = {
        Read(MIXERCONTROL_CONTROLTYPE_MUTE), "write " + std::to_string(IdOf(MIXERCONTROL_CONTROLTYPE_MUTE)) + " 1",
        Read(MIXERCONTROL_CONTROLTYPE_ONOFF), "write " + std::to_string(IdOf(MIXERCONTROL_CONTROLTYPE_ONOFF)) + " 0"};
    EXPECT_EQ(expected, g_mixer.calls);
    EXPECT_EQ(1u, mixer.GetMute());
}

TEST_F(MixerTest, AControlThatWasNotFoundAnswersOneWithoutAMixerCall)
{
    g_mixer.values.erase(MIXERCONTROL_CONTROLTYPE_BASS);
    g_mixer.values.erase(MIXERCONTROL_CONTROLTYPE_PEAKMETER);
    CWTMixer mixer(nullptr, kFake);
    BOOL available[6] = {};
    mixer.GetAvailability(available);
    const BOOL expected[6] = {TRUE, FALSE, TRUE, TRUE, TRUE, FALSE};
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(expected[i], available[i]) << "flag " << i;
    g_mixer.calls.clear();
    EXPECT_EQ(1u, mixer.SetBass(1));
    EXPECT_EQ(1u, mixer.BassUp(1));
    EXPECT_EQ(1u, mixer.BassDown(1));
    EXPECT_EQ(0u, mixer.GetPeakLeft());
    mixer.ClearMuteOk();
    EXPECT_EQ(1u, mixer.SetMute(TRUE));
    EXPECT_TRUE(g_mixer.calls.empty());
    // Marked usable again, the missing control reaches the mixer, which refuses it.
    mixer.SetAllOk();
    EXPECT_EQ(static_cast<MMRESULT>(MIXERR_INVALCONTROL), mixer.SetBass(1));
    EXPECT_EQ(MMSYSERR_NOERROR, mixer.SetMute(TRUE));
}

// Each Open opened another device and left the one held open, so every GetSystemMute leaked one.
TEST_F(MixerTest, OpenTakesTheFirstDeviceWithASpeakerLineAndClosesTheOneHeld)
{
    g_mixer.devices = 3;
    g_mixer.opens = {false, true, true};
    g_mixer.speakers = {true, false, true};
    {
        CWTMixer mixer(nullptr, kFake);
        const std::vector<std::string> start(g_mixer.calls.begin(), g_mixer.calls.begin() + 7);
        const std::vector<std::string> expected = {"devs",    "open 0", "open 1",       "line speakers",
                                                   "close 1", "open 2", "line speakers"};
        EXPECT_EQ(expected, start);
        EXPECT_EQ(1, g_mixer.openHandles);
        EXPECT_EQ(MMSYSERR_NOERROR, mixer.Open());
        EXPECT_EQ(1, g_mixer.openHandles);
    }
    g_mixer.speakers = {false, false, false};
    CWTMixer none(nullptr, kFake);
    EXPECT_EQ(static_cast<MMRESULT>(MIXERR_INVALLINE), none.Open());
    BOOL available[6] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
    none.GetAvailability(available);
    for (BOOL ok : available)
        EXPECT_FALSE(ok);
}

TEST_F(MixerTest, WithoutDevicesNothingIsOpened)
{
    g_mixer.devices = 0;
    CWTMixer mixer(nullptr, kFake);
    EXPECT_EQ(static_cast<MMRESULT>(-1), mixer.Open());
    EXPECT_EQ(std::vector<std::string>{"devs"}, g_mixer.calls);
    BOOL available[6] = {TRUE, TRUE, TRUE, TRUE, TRUE, TRUE};
    mixer.GetAvailability(available);
    for (BOOL ok : available)
        EXPECT_FALSE(ok);
}

// With the audio driver turned off for the prefix (the program's environment does that), winmm has
// no mixer device.
TEST(WinmmMixerTest, WithoutASoundCardThereIsNoDevice)
{
    CWTMixer mixer(nullptr);
    EXPECT_EQ(0u, mixer.GetDeviceCount());
    EXPECT_EQ(static_cast<MMRESULT>(-1), mixer.Open());
    EXPECT_EQ(0u, mixer.GetMute());
}

TEST(SystemGenerationTest, VersionsMapToGenerations)
{
    struct Case
    {
        DWORD platform, major, minor;
        int generation;
    };
    const Case cases[] = {
        {VER_PLATFORM_WIN32_NT, 5, 0, 3},       {VER_PLATFORM_WIN32_NT, 5, 1, 4},
        {VER_PLATFORM_WIN32_NT, 5, 2, 4},       {VER_PLATFORM_WIN32_NT, 6, 2, 5},
        {VER_PLATFORM_WIN32_NT, 10, 0, 5},      {VER_PLATFORM_WIN32_NT, 4, 0, 0},
        {VER_PLATFORM_WIN32_WINDOWS, 4, 10, 1}, {VER_PLATFORM_WIN32_WINDOWS, 4, 90, 2},
        {VER_PLATFORM_WIN32_WINDOWS, 5, 0, 0},  {VER_PLATFORM_WIN32s, 3, 1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.generation, SystemGenerationOf(c.platform, c.major, c.minor))
            << c.platform << " " << c.major << "." << c.minor;
}

}  // namespace
