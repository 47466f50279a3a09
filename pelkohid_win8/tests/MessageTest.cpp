// The service's message table: the registered profile-sync message, apply and commit, and the
// messages answered without work.
#include "pelkohid_win8/ServiceMessages.h"
#include "pelkohid_win8/tests/ServiceProcess.h"
#include "public/ProgramMessages.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace service_test {
namespace {

constexpr char kSelectPrefix[] = "write id=1 page=FF01 len=264 result=1 bytes=07 03 ";

class MessageTest : public ServiceTest
{
protected:
    void SetUp() override
    {
        ServiceTest::SetUp();
        Command("tramblex", "plug");
        Start();
        // The last dialog's WM_CLOSE is the last post of the third arrival.
        ASSERT_TRUE(WaitForMessages(TITLE_MANAGE_PROFILE, WM_CLOSE, 3));
        m_peers->Clear();
    }

    std::vector<std::string> Selections() const { return Log("tramblex", kSelectPrefix); }
};

TEST_F(MessageTest, DevSyncSelectsOnlyProfilesOfTheStoreRange)
{
    const UINT devSync = RegisterWindowMessageW(MESSAGE_NAME_DEV_SYNC);
    struct Case
    {
        const char* name;
        WPARAM code;
        LPARAM value;
        LRESULT result;
        const char* selected;  // the profile byte sent, or null for no report
        int profile;           // config.ini "Profile" afterwards
    };
    const Case cases[] = {
        {"select 1 only traces", DEV_SYNC_SELECT_PROFILE, 1, 0, nullptr, 0},
        {"select 0", DEV_SYNC_SELECT_PROFILE, 0, 0, "01", 0},
        {"select -3 is refused", DEV_SYNC_SELECT_PROFILE, -3, 0, nullptr, 0},
        {"temporary 4", DEV_SYNC_TEMP_PROFILE, 4, 0, "05", 4},
        {"temporary 2", DEV_SYNC_TEMP_PROFILE, 2, 0, "03", 2},
        {"end of temporary brings back the first", DEV_SYNC_TEMP_PROFILE, -1, 0, "01", 0},
        {"end with nothing aside answers 1", DEV_SYNC_TEMP_PROFILE, -1, 1, nullptr, 0},
        {"temporary 9 is refused", DEV_SYNC_TEMP_PROFILE, 9, 0, nullptr, 0},
        {"quiet select 0", DEV_SYNC_SELECT_PROFILE_QUIET, 0, 0, "01", 0},
        {"macro file", DEV_SYNC_MACRO_FILE, 0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const size_t selections = Selections().size();
        const size_t reloads = CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_RELOAD_PROFILE);
        EXPECT_EQ(c.result, Send(devSync, c.code, c.value));
        wintest::DrainMessages();
        const auto lines = Selections();
        if (c.selected) {
            ASSERT_EQ(selections + 1, lines.size());
            EXPECT_EQ(std::string(kSelectPrefix) + c.selected, lines.back());
            EXPECT_EQ(reloads + 1, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_RELOAD_PROFILE));
        } else {
            EXPECT_EQ(selections, lines.size());
            EXPECT_EQ(reloads, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_RELOAD_PROFILE));
        }
        EXPECT_EQ(c.profile, ConfigInt(L"Setting", L"Profile"));
    }
}

TEST_F(MessageTest, ApplySelectsTheProfileAndAnswersThePageAndTheLoadingDialog)
{
    EXPECT_EQ(0, Send(WM_KALVOR_APPLY_PROFILE));
    wintest::DrainMessages();
    EXPECT_EQ(std::vector<std::string>{std::string(kSelectPrefix) + "01"}, Selections());
    EXPECT_EQ(1u, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_APPLY_DONE));
    EXPECT_EQ(1u, CountOf(TITLE_LOADING_DIALOG, WM_KALVOR_APPLY_PROFILE));
    for (LPCWSTR dialog : {TITLE_LAUNCH_PROGRAM, TITLE_MACRO_EDITOR, TITLE_SINGLE_KEY, TITLE_MANAGE_PROFILE})
        EXPECT_EQ(1u, CountOf(dialog, WM_CLOSE)) << dialog;
}

// Nothing fills the edit block: a commit would copy zeros over the live profile.
TEST_F(MessageTest, CommitWithoutAnEditBlockIsIgnored)
{
    const int buttons = ConfigInt(L"Setting", L"MouseButtons");
    EXPECT_EQ(0, Send(WM_KALVOR_COMMIT_PROFILE));
    EXPECT_EQ(0, Send(WM_KALVOR_DEVICE_PLUG));
    wintest::DrainMessages();
    EXPECT_EQ(0u, CountOf(TITLE_SETTINGS_PAGE, WM_KALVOR_PROFILE_COMMITTED));
    EXPECT_EQ(buttons, ConfigInt(L"Setting", L"MouseButtons"));
}

TEST_F(MessageTest, MessagesAnsweredWithoutWork)
{
    EXPECT_EQ(0, Send(WM_KALVOR_DEVICE_PLUG, 5, 6));
    EXPECT_EQ(0, Send(WM_KALVOR_RESERVED_0504, 1, 2));
    EXPECT_EQ(TRUE, Send(WM_DEVICECHANGE, 0x8000, 0));
    wintest::DrainMessages();
    for (LPCWSTR title : {TITLE_LAUNCHER, TITLE_SETTINGS_PAGE, TITLE_TRAY})
        EXPECT_TRUE(m_peers->Of(title).empty()) << title;
    EXPECT_TRUE(Selections().empty());
}

}  // namespace
}  // namespace service_test
