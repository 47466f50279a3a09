// Driver properties through the configuration library, checked against the stand-in's log: the sets
// each page message makes (with the range checks on what any sender can post), the answers to the
// page, the change callback, and binding without an audio device.
#include "pelkohid_win8/ServiceMessages.h"
#include "pelkohid_win8/tests/ServiceProcess.h"
#include "public/ProgramMessages.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace service_test {
namespace {

using Lines = std::vector<std::string>;

class DriverPropertyTest : public ServiceTest
{
protected:
    // Runs a zembrol command while the service uses the library, and waits until it was taken.
    void Driver(const std::string& lines)
    {
        ASSERT_TRUE(Command("zembrol", lines));
        ASSERT_TRUE(wintest::WaitFor([&] { return standin::CommandsTaken(m_folder, "zembrol"); }));
    }

    std::vector<std::pair<WPARAM, LPARAM>> PageAnswers(UINT message) const
    {
        std::vector<std::pair<WPARAM, LPARAM>> answers;
        for (const Received& r : m_peers->Of(TITLE_SETTINGS_PAGE)) {
            if (r.message == message)
                answers.push_back({r.wParam, r.lParam});
        }
        return answers;
    }
};

TEST_F(DriverPropertyTest, EachMessageSetsItsProperties)
{
    struct Case
    {
        const char* name;
        const char* before;  // zembrol command, or empty
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        Lines sets;
    };
    const Case cases[] = {
        {"band 3 step 25",
         "",
         WM_KALVOR_SET_EQ_BAND,
         3,
         25,
         {"set device=1 name=EQ_Slider3 channel=none value=-5 result=0"}},
        {"equaliser switched on before the band",
         "set render Enable_EQ_GFX -1 0",
         WM_KALVOR_SET_EQ_BAND,
         10,
         0,
         {"set device=1 name=Enable_EQ_GFX channel=none value=1 result=0",
          "set device=1 name=EQ_Slider10 channel=none value=20 result=0"}},
        {"band 0 is ignored", "", WM_KALVOR_SET_EQ_BAND, 0, 20, {}},
        {"band 11 is ignored", "", WM_KALVOR_SET_EQ_BAND, 11, 20, {}},
        {"step 41 is ignored", "", WM_KALVOR_SET_EQ_BAND, 2, 41, {}},
        {"step -1 is ignored", "", WM_KALVOR_SET_EQ_BAND, 2, -1, {}},
        {"surround off",
         "",
         WM_KALVOR_SET_SURROUND,
         0,
         0,
         {"set device=1 name=VirtualSurroundEffectControl channel=-1 value=0 result=0"}},
        {"surround on",
         "",
         WM_KALVOR_SET_SURROUND,
         1,
         0,
         {"set device=1 name=VirtualSurroundEffectControl channel=-1 value=1 result=0",
          "set device=1 name=VirtualSurroundEffectControl channel=1 value=0 result=0",
          "set device=1 name=VirtualSurroundEffectControl channel=0 value=1 result=0"}},
        {"noise cancellation on",
         "",
         WM_KALVOR_SET_NOISE_CANCEL,
         1,
         0,
         {"set device=2 name=Enable_ENC_LFX channel=none value=1 result=0"}},
        {"microphone 30 unmutes first",
         "set capture MuteControl -1 1",
         WM_KALVOR_SET_MIC_LEVEL,
         0,
         30,
         {"set device=2 name=MuteControl channel=none value=0 result=0",
          "set device=2 name=VolumeScalarControl channel=-1 value=0.7 result=0"}},
        {"microphone 150 is clamped to 100",
         "",
         WM_KALVOR_SET_MIC_LEVEL,
         0,
         150,
         {"set device=2 name=VolumeScalarControl channel=-1 value=0 result=0"}},
        {"microphone -20 is clamped to 0",
         "",
         WM_KALVOR_SET_MIC_LEVEL,
         0,
         -20,
         {"set device=2 name=VolumeScalarControl channel=-1 value=1 result=0"}},
        {"monitor 100 sets both channels",
         "",
         WM_KALVOR_SET_MONITOR_LEVEL,
         0,
         100,
         {"set device=2 name=AAVolumeScalarControl channel=1 value=0 result=0",
          "set device=2 name=AAVolumeScalarControl channel=0 value=0 result=0"}},
        {"monitor 25",
         "",
         WM_KALVOR_SET_MONITOR_LEVEL,
         0,
         25,
         {"set device=2 name=AAVolumeScalarControl channel=1 value=0.75 result=0",
          "set device=2 name=AAVolumeScalarControl channel=0 value=0.75 result=0"}},
        {"monitor mute",
         "",
         WM_KALVOR_SET_MONITOR_MUTE,
         1,
         0,
         {"set device=2 name=AAMuteControl channel=none value=1 result=0"}},
        {"volume 51",
         "",
         WM_KALVOR_SET_VOLUME,
         51,
         0,
         {"set device=1 name=VolumeScalarControl channel=-1 value=0.5 result=0",
          "set device=1 name=Enable_EQ_GFX channel=none value=50 result=0"}},
        {"volume wParam 0 does not wrap",
         "",
         WM_KALVOR_SET_VOLUME,
         0,
         0,
         {"set device=1 name=VolumeScalarControl channel=-1 value=0 result=0",
          "set device=1 name=Enable_EQ_GFX channel=none value=0 result=0"}},
    };
    Start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before[0])
            Driver(c.before);
        const size_t seen = Log("zembrol", "set ").size();
        EXPECT_EQ(0, Send(c.message, c.wParam, c.lParam));
        const Lines sets = Log("zembrol", "set ");
        EXPECT_EQ(c.sets, Lines(sets.begin() + seen, sets.end()));
    }
}

TEST_F(DriverPropertyTest, QueryAnswersThePageWithWhatTheDriverHolds)
{
    // Taken at the library's first call, before the service registers its callback.
    Command("zembrol",
            "set render VirtualSurroundEffectControl -1 1\nset capture Enable_ENC_LFX -1 0\n"
            "set capture VolumeScalarControl -1 0.29\nset capture AAVolumeScalarControl 0 0.5\n"
            "set capture AAMuteControl -1 1\nset render EQ_Slider1 -1 -5\nset render EQ_Slider7 -1 20");
    Start();
    m_peers->Clear();
    Send(WM_KALVOR_QUERY_AUDIO_STATE);
    wintest::DrainMessages();
    const std::vector<std::pair<WPARAM, LPARAM>> state = {{1, 1}, {2, 0}, {3, 72}, {4, 50}, {5, 1}};
    EXPECT_EQ(state, PageAnswers(WM_KALVOR_AUDIO_STATE));

    Send(WM_KALVOR_EQ_CHANGED);
    wintest::DrainMessages();
    const auto bands = PageAnswers(WM_KALVOR_EQ_STATE);
    ASSERT_EQ(10u, bands.size());
    EXPECT_EQ(std::make_pair(WPARAM(1), LPARAM(25)), bands[0]);
    EXPECT_EQ(std::make_pair(WPARAM(7), LPARAM(0)), bands[6]);
    EXPECT_EQ(std::make_pair(WPARAM(10), LPARAM(20)), bands[9]);
}

// The library may fill the whole value buffer with no terminator after the text.
TEST_F(DriverPropertyTest, UnterminatedValueTextsAreReadSafely)
{
    Command("zembrol", "unterminated 1\nset capture VolumeScalarControl -1 0.29\nset capture AAMuteControl -1 1");
    Start();
    m_peers->Clear();
    Send(WM_KALVOR_QUERY_AUDIO_STATE);
    wintest::DrainMessages();
    const auto answers = PageAnswers(WM_KALVOR_AUDIO_STATE);
    ASSERT_EQ(5u, answers.size());
    EXPECT_EQ(LPARAM(72), answers[2].second);
    EXPECT_EQ(LPARAM(1), answers[4].second);
}

TEST_F(DriverPropertyTest, ChangeCallbackAnswersOnlyOutsideChangesOfKnownKinds)
{
    Start();
    m_peers->Clear();
    Driver("callback 1 0 1 0");
    ASSERT_TRUE(WaitForMessages(TITLE_SETTINGS_PAGE, WM_KALVOR_AUDIO_STATE, 5));
    // A change the service made itself, and a kind it does not know, are not answered; the last
    // outside change marks the end.
    Driver("callback 1 0 1 80\ncallback 2 0 3 0\ncallback 2 0 0 0");
    ASSERT_TRUE(WaitForMessages(TITLE_SETTINGS_PAGE, WM_KALVOR_AUDIO_STATE, 10));
    wintest::DrainMessages();
    EXPECT_EQ(10u, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_AUDIO_STATE));
}

TEST_F(DriverPropertyTest, WithoutAudioDeviceNothingIsSetAndBindingRegistersOnce)
{
    Command("zembrol", "devices none");
    Start();
    EXPECT_TRUE(Log("zembrol", "register").empty());
    const size_t lists = Log("zembrol", "createlist").size();
    Send(WM_KALVOR_SET_SURROUND, 1);
    // Not ready, so the message tried to bind again; its sets named no device the library knows.
    EXPECT_EQ(lists + 1, Log("zembrol", "createlist").size());
    const Lines refused = Log("zembrol", "set ");
    for (const std::string& line : refused) {
        EXPECT_EQ(0u, line.find("set device=0 ")) << line;
        EXPECT_NE(std::string::npos, line.find(" result=2")) << line;
    }

    Driver("devices default");
    Send(WM_KALVOR_SET_SURROUND, 0);
    const Lines sets = Log("zembrol", "set ");
    EXPECT_EQ(Lines{"set device=1 name=VirtualSurroundEffectControl channel=-1 value=0 result=0"},
              Lines(sets.begin() + refused.size(), sets.end()));

    // An interface removal makes the next message bind again: same library, no second callback.
    ASSERT_TRUE(Command("tramblex", "arrive FF01 1\nremove 1"));
    ASSERT_TRUE(WaitForMessages(TITLE_SETTINGS_PAGE, WM_KALVOR_DEVICE_PLUG, 2));
    Send(WM_KALVOR_SET_NOISE_CANCEL, 1);
    EXPECT_EQ(1u, Log("zembrol", "register").size());
    EXPECT_EQ(1u, Log("zembrol", "init").size());
    EXPECT_EQ(refused.size() + 2, Log("zembrol", "set ").size());
}

}  // namespace
}  // namespace service_test
