// The settings-library host with the stand-in library: loading, message routing, previous and next
// device, device-change notices.
#include "hubvane/Folders.h"
#include "hubvane/SettingHost.h"
#include "hubvane/tests/TestRegistry.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

namespace {

const UINT kDeviceSwitch = 0x5400;
const UINT kDeviceChanged = 0x5401;

class SettingHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        wintest::CleanSystemState();
        m_folder = wintest::MakeTempFolder(L"host");
        m_log = m_folder + L"stub.log";
        SetEnvironmentVariableW(L"HUBVANE_STUB_LOG", m_log.c_str());
        SetEnvironmentVariableW(L"HUBVANE_STUB_RESULT", NULL);
        m_window = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 10, 10, NULL, NULL, NULL, NULL);
        ASSERT_NE(m_window, nullptr);
        // The plain stand-in lies beside the test program.
        m_stubFolder = wintest::ProgramFolder();
        m_stubFolder.pop_back();
    }
    void TearDown() override
    {
        DestroyWindow(m_window);
        SetEnvironmentVariableW(L"HUBVANE_STUB_LOG", NULL);
        wintest::RemoveTree(m_folder);
        wintest::CleanSystemState();
    }

    // Devices A, B, C... with the stand-in's folder and config.ini "Plug" from the pattern.
    void RegisterPattern(const char* plugs)
    {
        for (int i = 0; plugs[i]; ++i) {
            WCHAR key[2] = {static_cast<WCHAR>(L'A' + i), 0};
            hvtest::RegisterDevice(key, key, m_stubFolder.c_str());
            hvtest::WriteConfig(key, plugs[i] == '1' ? L"1" : L"0");
        }
    }

    std::wstring TakeLog() { return hvtest::TakeFile(m_log); }

    // A device switch as the host's own loop meets it.
    BOOL Switch(CSettingHost& host, LPARAM direction)
    {
        MSG msg = {m_window, kDeviceSwitch, 0, direction, 0, {0, 0}};
        return host.PreTranslate(&msg);
    }

    bool ClosePosted()
    {
        MSG msg;
        return PeekMessageW(&msg, m_window, WM_CLOSE, WM_CLOSE, PM_REMOVE) != FALSE;
    }

    std::wstring m_folder, m_log, m_stubFolder;
    HWND m_window = NULL;
};

TEST_F(SettingHostTest, ShowsAPageAndRoutesMessagesAroundWmUser)
{
    RegisterPattern("1");
    CSettingHost host(m_window, nullptr);
    host.SwitchToDevice(0);
    ASSERT_NE(host.Library(), nullptr);
    EXPECT_EQ(std::wstring(g_szCurDir), m_stubFolder + L"\\");

    host.RouteDefault(0x3FF, 1, 2);
    host.RouteDefault(WM_USER, 3, 4);
    host.RouteDefault(WM_USER + 1, 5, -6);
    EXPECT_EQ(TakeLog(),
              L"InitialPageInfo 1\n"
              L"SetPreAndNextDev [] []\n"
              L"ProcessParentDef 0x3ff 1 2\n"
              L"ProcessFunction 0x401 5 -6\n");

    MSG claimed = {m_window, WM_APP + 7, 0, 0, 0, {0, 0}};
    MSG escape = {m_window, WM_KEYDOWN, VK_ESCAPE, 0, 0, {0, 0}};
    MSG enter = {m_window, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
    MSG letter = {m_window, WM_KEYDOWN, 'A', 0, 0, {0, 0}};
    EXPECT_TRUE(host.PreTranslate(&claimed));
    EXPECT_TRUE(host.PreTranslate(&escape));
    EXPECT_TRUE(host.PreTranslate(&enter));
    EXPECT_FALSE(host.PreTranslate(&letter));
    EXPECT_EQ(TakeLog(), L"DllPreTranslateMessage 0x8007\n");

    host.UnInitPage();
    host.UnloadSettingDll();
    EXPECT_EQ(TakeLog(), L"UnIntialPageInfo\n");
    EXPECT_EQ(GetModuleHandleW((m_stubFolder + L"\\Setting.dll").c_str()), nullptr);
}

// The host freed the library without UnIntialPageInfo, leaving the page and GDI+ to the library's unload.
TEST_F(SettingHostTest, DestroyingTheHostTakesThePageDownBeforeTheUnload)
{
    RegisterPattern("1");
    {
        CSettingHost host(m_window, nullptr);
        host.SwitchToDevice(0);
        ASSERT_NE(FindWindowExW(m_window, nullptr, nullptr, L"stub page"), nullptr);
        TakeLog();
    }
    EXPECT_EQ(TakeLog(), L"UnIntialPageInfo\n");
    EXPECT_EQ(FindWindowExW(m_window, nullptr, nullptr, L"stub page"), nullptr);
    EXPECT_EQ(GetModuleHandleW((m_stubFolder + L"\\Setting.dll").c_str()), nullptr);
}

TEST_F(SettingHostTest, PreviousAndNextSkipUnpluggedDevices)
{
    RegisterPattern("101");
    CSettingHost host(m_window, nullptr);
    host.SwitchToDevice(0);
    EXPECT_EQ(TakeLog(), L"InitialPageInfo 1\nSetPreAndNextDev [] [C]\n");

    EXPECT_TRUE(Switch(host, 0));  // lParam 0 counts as next
    EXPECT_EQ(host.Devices().GetCurrent(), 2);
    EXPECT_EQ(TakeLog(), L"UnIntialPageInfo\nInitialPageInfo 1\nSetPreAndNextDev [A] []\n");

    EXPECT_TRUE(Switch(host, -1));
    EXPECT_EQ(host.Devices().GetCurrent(), 0);
    EXPECT_EQ(TakeLog(), L"UnIntialPageInfo\nInitialPageInfo 1\nSetPreAndNextDev [] [C]\n");
    EXPECT_FALSE(ClosePosted());

    // Nothing plugged before A: the no-device warning, then the launcher closes.
    int warnings = 0;
    CSettingHost warned(m_window, [&] { ++warnings; });
    warned.SwitchToDevice(0);
    TakeLog();
    Switch(warned, -1);
    EXPECT_EQ(warnings, 1);
    EXPECT_TRUE(ClosePosted());
    EXPECT_EQ(TakeLog(), L"");  // the page stays until the window goes
}

CSettingHost* g_routed = nullptr;

// The main window as the library sees it: its default processing goes to the host first.
LRESULT CALLBACK RoutingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (g_routed)
        g_routed->RouteDefault(message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

// A switch that a modal loop of the library dispatched (the page's warning runs inside InitialPageInfo)
// used to unload the library under that loop: it waits for the host's own loop, and the last one wins.
TEST_F(SettingHostTest, SwitchFromAnotherLoopWaitsForTheHostsOwnLoop)
{
    RegisterPattern("111");
    HWND window = wintest::CreateMessageWindow(L"SettingHostRouting", RoutingProc, L"routed");
    CSettingHost host(window, nullptr);
    g_routed = &host;
    host.SwitchToDevice(1);
    TakeLog();
    PostMessageW(window, kDeviceSwitch, 0, 1);
    PostMessageW(window, kDeviceSwitch, 0, -1);
    // The library's loop: dispatched without the host's pre-translation.
    wintest::DrainMessages();
    EXPECT_EQ(host.Devices().GetCurrent(), 1);
    EXPECT_EQ(TakeLog(), L"");
    // The host's own loop: the kept switch goes at its first message, a timer's when nothing else comes.
    MSG msg = {};
    const DWORD start = GetTickCount();
    while (host.Devices().GetCurrent() == 1 && GetTickCount() - start < 5000) {
        if (!PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE))
            MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
        else if (!host.PreTranslate(&msg))
            DispatchMessageW(&msg);
    }
    EXPECT_EQ(host.Devices().GetCurrent(), 0);
    EXPECT_EQ(TakeLog(), L"UnIntialPageInfo\nInitialPageInfo 1\nSetPreAndNextDev [] [B]\n");
    // Carried out once.
    MSG idle = {window, WM_NULL, 0, 0, 0, {0, 0}};
    host.PreTranslate(&idle);
    EXPECT_EQ(TakeLog(), L"");
    host.UnInitPage();
    g_routed = nullptr;
    DestroyWindow(window);
}

struct ChangeCase
{
    const char* name;
    DWORD devicePlug;    // user hive, what the check reads
    LPCWSTR stubResult;  // NULL: no library at all
    bool closes;
};

TEST_F(SettingHostTest, DeviceChangeDecision)
{
    const ChangeCase cases[] = {
        {"still plugged, page agrees", 1, L"1", false}, {"gone, page agrees", 0, L"1", true},
        {"gone, page answers 0", 0, L"0", false},       {"gone, page answers 2", 0, L"2", false},
        {"gone, no library", 0, NULL, false},
    };
    for (const ChangeCase& c : cases) {
        SCOPED_TRACE(c.name);
        wintest::CleanSystemState();
        RegisterPattern("11");
        hvtest::SetDevicePlug(L"A", c.devicePlug);
        if (!c.stubResult)
            hvtest::RegisterDevice(L"A", L"A", (m_folder + L"empty").c_str());
        SetEnvironmentVariableW(L"HUBVANE_STUB_RESULT", c.stubResult);

        CSettingHost host(m_window, nullptr);
        host.SwitchToDevice(0);
        TakeLog();
        // The list is read again: B is now unplugged in config.ini, so the page loses its next device.
        hvtest::WriteConfig(L"B", L"0");
        host.RouteDefault(kDeviceChanged, 0, 1);
        EXPECT_EQ(ClosePosted(), c.closes);
        if (c.stubResult) {
            EXPECT_EQ(TakeLog(),
                      std::wstring(L"SetPreAndNextDev [] []\nProcessFunction 0x5401 0 ") + (c.devicePlug ? L"1" : L"0")
                          + L"\n");
        }
        host.UnInitPage();
    }
}

// An empty, relative or too long "Path" used to load "Setting.dll" from the current drive's root.
TEST_F(SettingHostTest, UnusablePathsLoadNothing)
{
    const struct
    {
        const char* name;
        std::wstring path;
    } cases[] = {
        {"empty", L""},
        {"relative", L"devices\\A"},
        {"drive-relative", L"\\devices"},
        {"too long with its backslash", L"C:\\" + std::wstring(255, L'p') + L"x"},
        {"no library there", m_folder + L"empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        wintest::CleanSystemState();
        RegisterPattern("1");
        hvtest::RegisterDevice(L"B", L"B", c.path.c_str());
        hvtest::WriteConfig(L"B", L"1");
        CSettingHost host(m_window, nullptr);
        host.SwitchToDevice(0);
        ASSERT_NE(host.Library(), nullptr);
        const std::wstring before = g_szCurDir;
        host.SwitchToDevice(1);
        EXPECT_EQ(host.Library(), nullptr);
        EXPECT_FALSE(host.HasPage());
        if (c.path.size() < 250 && !c.path.empty() && c.path[1] == L':')
            EXPECT_EQ(std::wstring(g_szCurDir), c.path + L"\\");
        else
            EXPECT_EQ(std::wstring(g_szCurDir), before);
        EXPECT_EQ(host.Devices().GetCurrent(), 1);
        TakeLog();
    }
}

TEST_F(SettingHostTest, DebugNameLoadsFromTheProgramFolder)
{
    hvtest::RegisterDevice(L"Dev", L"Dev", (m_folder + L"empty").c_str());
    hvtest::WriteConfig(L"Dev", L"1");
    {
        CSettingHost host(m_window, nullptr);
        host.SetDebug(true, L"Dev");
        host.SwitchToDevice(0);
        EXPECT_NE(host.Library(), nullptr);
        EXPECT_EQ(std::wstring(g_szCurDir), wintest::ProgramFolder());
        host.UnInitPage();
    }
    {
        CSettingHost host(m_window, nullptr);
        host.SetDebug(true, L"dev");
        host.SwitchToDevice(0);
        EXPECT_EQ(host.Library(), nullptr);
    }
    {
        CSettingHost host(m_window, nullptr);
        host.SetDebug(false, L"Dev");
        host.SwitchToDevice(0);
        EXPECT_EQ(host.Library(), nullptr);
    }
}

// Kept last: a library with "ZT800EXIT" stays loaded for the rest of the process.
TEST_F(SettingHostTest, ExitMarkerKeepsTheLibraryLoaded)
{
    const std::wstring folder = wintest::ProgramFolder() + L"stub_exit\\";
    CSettingHost host(m_window, nullptr);
    host.LoadSettingDll(folder.c_str());
    ASSERT_NE(host.Library(), nullptr);
    host.UnloadSettingDll();
    EXPECT_EQ(host.Library(), nullptr);
    EXPECT_NE(GetModuleHandleW((folder + L"Setting.dll").c_str()), nullptr);
}

}  // namespace
