// Handlers and notices already built that no earlier test reached: the edit comparison, the
// announcements broadcast to every top-level window, the console connection changes, the version
// query and timer 100's Tab key.
#include "pelkohid_win8/Pause.h"
#include "pelkohid_win8/ServiceMessages.h"
#include "pelkohid_win8/SettingsFile.h"
#include "pelkohid_win8/tests/WindowFixture.h"
#include "tools/wintest/WinTest.h"

#include <wtsapi32.h>

#include <algorithm>
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

namespace window_test {
namespace {

using LandedHandlersTest = WindowTest;

TEST_F(LandedHandlersTest, EditComparisonLooksAtWhatACommitCopies)
{
    m_dlg->m_Live.profile.KeyAssign[2].count = 2;
    struct Case
    {
        const char* name;
        std::function<void(_SettingBlock&)> change;
        BOOL unchanged;
    };
    const Case cases[] = {
        {"same", [](_SettingBlock&) {}, TRUE},
        {"profile", [](_SettingBlock& b) { b.Profile ^= 1; }, FALSE},
        {"polling rate", [](_SettingBlock& b) { b.PollingRate ^= 1; }, FALSE},
        {"dpi", [](_SettingBlock& b) { b.profile.DPI ^= 1; }, FALSE},
        {"flash", [](_SettingBlock& b) { b.profile.FlashState1 ^= 1; }, FALSE},
        {"led", [](_SettingBlock& b) { b.profile.LedState1 ^= 1; }, FALSE},
        {"speed x", [](_SettingBlock& b) { b.profile.MouseSpeedX ^= 1; }, FALSE},
        {"speed y", [](_SettingBlock& b) { b.profile.MouseSpeedY ^= 1; }, FALSE},
        {"button type", [](_SettingBlock& b) { b.profile.KeyAssign[7].type ^= 1; }, FALSE},
        {"button count", [](_SettingBlock& b) { b.profile.KeyAssign[2].count = 1; }, FALSE},
        {"macro number", [](_SettingBlock& b) { b.profile.KeyAssign[0].macroNumber ^= 1; }, FALSE},
        {"event in use", [](_SettingBlock& b) { b.profile.KeyAssign[2].events[5] ^= 1; }, FALSE},
        {"event past the count", [](_SettingBlock& b) { b.profile.KeyAssign[2].events[6] ^= 1; }, TRUE},
        {"colour", [](_SettingBlock& b) { b.profile.LedColor ^= 1; }, TRUE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_dlg->m_Edit = m_dlg->m_Live;
        c.change(m_dlg->m_Edit);
        EXPECT_EQ(c.unchanged, m_dlg->IsEditUnchanged());
    }
}

// A top-level window that keeps every "KALVOR_DEV_SYNC" it receives.
std::vector<std::pair<WPARAM, LPARAM>> g_syncs;
UINT g_syncMessage = 0;

LRESULT CALLBACK SyncProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == g_syncMessage && g_syncMessage)
        g_syncs.emplace_back(wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

TEST_F(LandedHandlersTest, AnnouncementsReachTopLevelWindowsOnlyWhenEnabled)
{
    g_syncMessage = m_dlg->m_uDevSyncMsg;
    ASSERT_NE(0u, g_syncMessage);
    g_syncs.clear();
    WNDCLASSW wc = {};
    wc.lpfnWndProc = SyncProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"KalvorSyncListener";
    RegisterClassW(&wc);
    HWND listener = CreateWindowExW(0, wc.lpszClassName, L"listener", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr,
                                    wc.hInstance, nullptr);
    ASSERT_NE(nullptr, listener);

    m_dlg->AnnounceMacroButton(8, 1);  // no such button
    m_dlg->AnnounceMacroButton(2, 0);
    m_dlg->AnnounceValue(9, 0);
    m_dlg->AnnounceMacroButton(3, 1);
    m_dlg->AnnounceSelection(7, 1);
    m_dlg->AnnounceSelection(7, 0);
    m_dlg->AnnounceValue(9, 1);
    EXPECT_TRUE(wintest::WaitFor([] { return g_syncs.size() >= 4; }));
    wintest::DrainMessages();
    DestroyWindow(listener);
    UnregisterClassW(wc.lpszClassName, wc.hInstance);

    const std::vector<std::pair<WPARAM, LPARAM>> expected = {
        {DEV_SYNC_MACRO_BUTTON, 0}, {DEV_SYNC_SELECTION, 7}, {DEV_SYNC_SELECTION, -1}, {DEV_SYNC_VALUE, 9}};
    EXPECT_EQ(expected, g_syncs);
    EXPECT_EQ(3, m_dlg->m_nMacroButton);
}

TEST_F(LandedHandlersTest, ConsoleDisconnectAndConnect)
{
    const HWND window = m_dlg->GetSafeHwnd();
    EXPECT_EQ(0, ::SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 0));
    EXPECT_EQ(0, GetPlugState());
    EXPECT_EQ(1u, Log("tramblex", "close").size());

    EXPECT_EQ(0, ::SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, 0));
    EXPECT_EQ(1, GetPlugState());
    // Start-up's opening, then the connect's.
    EXPECT_TRUE(wintest::WaitFor([&] { return Log("tramblex", "open ").size() == 2; }));
    // Closing keeps the monitor handle, so the new opening first stops the old monitoring.
    EXPECT_EQ(2u, Log("tramblex", "close").size());
    // Other events change nothing.
    EXPECT_EQ(0, ::SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_SESSION_LOCK, 0));
    EXPECT_EQ(1, GetPlugState());
    EXPECT_EQ(2u, Log("tramblex", "open ").size());
    EXPECT_EQ(2u, Log("tramblex", "close").size());
}

// Pauses asked for on any thread while recording.
std::mutex g_pauseLock;
std::vector<DWORD> g_pauses;

void RecordPause(DWORD ms)
{
    std::lock_guard<std::mutex> hold(g_pauseLock);
    g_pauses.push_back(ms);
}

std::vector<DWORD> RecordedPauses()
{
    std::lock_guard<std::mutex> hold(g_pauseLock);
    return g_pauses;
}

TEST_F(LandedHandlersTest, ConsoleConnectWaitsThenStartsTheTrayProgram)
{
    const HWND window = m_dlg->GetSafeHwnd();
    // Start-up started the tray program once; the peers hold its mutex, so each start logs a second instance.
    ASSERT_TRUE(wintest::WaitFor([&] { return Log("nimbrel", "second-instance").size() == 1; }));

    g_pauses.clear();
    SetPauseObserver(RecordPause);
    EXPECT_EQ(0, ::SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_CONSOLE_DISCONNECT, 0));
    const std::vector<DWORD> disconnectPauses = RecordedPauses();
    EXPECT_EQ(0, ::SendMessageW(window, WM_WTSSESSION_CHANGE, WTS_CONSOLE_CONNECT, 0));
    SetPauseObserver(nullptr);

    EXPECT_TRUE(disconnectPauses.empty());
    const std::vector<DWORD> pauses = RecordedPauses();
    EXPECT_NE(pauses.end(), std::find(pauses.begin(), pauses.end(), 2000u));
    EXPECT_TRUE(wintest::WaitFor([&] { return Log("nimbrel", "second-instance").size() == 2; }));
    EXPECT_EQ(1, GetPlugState());
}

TEST_F(LandedHandlersTest, LightingFlagFollowsOnlyLedStateThree)
{
    const struct
    {
        BYTE ledState;
        BYTE flag;
    } cases[] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 0}, {0xFF, 0}};
    BYTE* const report = DeviceBlockReport();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ledState);
        report[45] = report[46] = report[47] = report[48] = 0xAA;
        m_dlg->m_Live.profile.LedState1 = c.ledState;
        EXPECT_EQ(1, m_dlg->BuildLightingFlag());
        EXPECT_EQ(0, report[46]);
        EXPECT_EQ(c.flag, report[47]);
        // Its neighbours keep what they held.
        EXPECT_EQ(0xAA, report[45]);
        EXPECT_EQ(0xAA, report[48]);
    }
}

TEST_F(LandedHandlersTest, AudioNotificationRegistersTheWindowAgainOnEachCall)
{
    EXPECT_TRUE(m_dlg->RegisterAudioNotification());
    EXPECT_NE(nullptr, m_dlg->m_hDevNotify);
    EXPECT_TRUE(m_dlg->RegisterAudioNotification());
    EXPECT_NE(nullptr, m_dlg->m_hDevNotify);
    // The window's end unregisters the last one.
}

TEST_F(LandedHandlersTest, ShellDispatchIsCreated)
{
    ASSERT_EQ(nullptr, m_dlg->m_pShellDispatch);
    EXPECT_TRUE(m_dlg->CreateShellDispatch());
    ASSERT_NE(nullptr, m_dlg->m_pShellDispatch);
    // An automation object answers for its dispatch interface.
    IDispatch* dispatch = nullptr;
    EXPECT_EQ(S_OK, m_dlg->m_pShellDispatch->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)));
    if (dispatch)
        dispatch->Release();
}

TEST_F(LandedHandlersTest, TheVersionQueryReadsTheReplysTwoVersionBytes)
{
    Command("tramblex", "firmware 105\narrive FF01 4");
    ASSERT_TRUE(wintest::WaitFor([&] { return m_dlg->FindCommandInterface() == 4; }));
    int version = -1;
    EXPECT_EQ(1, m_dlg->QueryFirmwareVersion(&version));
    EXPECT_EQ(15, version);  // 1 x 10 + 5
}

// The key events a low-level hook saw, taken so they reach no window.
std::vector<KBDLLHOOKSTRUCT> g_keys;

LRESULT CALLBACK KeyHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const KBDLLHOOKSTRUCT* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(lParam);
        if (key->vkCode == VK_TAB) {
            g_keys.push_back(*key);
            return 1;
        }
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

TEST_F(LandedHandlersTest, TimerHundredPressesAndReleasesTab)
{
    g_keys.clear();
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, KeyHook, GetModuleHandleW(nullptr), 0);
    ASSERT_NE(nullptr, hook);
    ::SendMessageW(m_dlg->GetSafeHwnd(), WM_TIMER, 100, 0);
    EXPECT_TRUE(wintest::WaitFor([] { return g_keys.size() >= 2; }));
    UnhookWindowsHookEx(hook);
    ASSERT_EQ(2u, g_keys.size());
    EXPECT_EQ(static_cast<DWORD>(LLKHF_EXTENDED), g_keys[0].flags & (LLKHF_EXTENDED | LLKHF_UP));
    EXPECT_EQ(static_cast<DWORD>(LLKHF_EXTENDED | LLKHF_UP), g_keys[1].flags & (LLKHF_EXTENDED | LLKHF_UP));
}

}  // namespace
}  // namespace window_test
