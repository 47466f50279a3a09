// The settings page under a test host window, a stand-in service window and the shell seam: start-up with
// and without the headset, the start-up posts, the buttons, the pre-translation, the audio view, teardown.
#include "public/ProgramMessages.h"
#include "setting/page/AudioView.h"
#include "setting/page/DTCfgDlg.h"
#include "setting/page/SettingExports.h"
#include "setting/page/tests/TestStore.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/RealInput.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Logged
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Logged> g_log;
std::vector<std::wstring> g_opened;

// Logs program messages, WM_CLOSE and WM_NCLBUTTONDOWN; the last two are not passed on (a move loop would
// wait for a real release, a close would take the window).
LRESULT CALLBACK LoggingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE || message == WM_NCLBUTTONDOWN || (message >= WM_USER && message < 0xC000)) {
        g_log.push_back({window, message, wParam, lParam});
        if (message == WM_CLOSE || message == WM_NCLBUTTONDOWN)
            return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

BOOL RecordOpen(LPCWSTR target)
{
    g_opened.push_back(target);
    return TRUE;
}

bool EndsWith(const std::wstring& text, const std::wstring& tail)
{
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

class PageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_log.clear();
        g_opened.clear();
        m_host = wintest::CreateMessageWindow(L"PageTestHost", LoggingProc, L"host");
    }
    void TearDown() override
    {
        UnIntialPageInfo();
        for (HWND window : m_windows)
            DestroyWindow(window);
        DestroyWindow(m_host);
    }
    void SetPlug(LPCWSTR plug) { m_store.SetPlug(plug); }
    // Profile 1's file, made by the store as at a first start, with keys changed.
    void SetProfileKeys(const std::vector<std::pair<LPCWSTR, LPCWSTR>>& keys)
    {
        GetDataFolder();
        CreateDefaultFiles();
        ReadSettings();
        CString path;
        ASSERT_TRUE(GetProfileFilePath(L"Profile 1", path));
        for (const auto& key : keys)
            WritePrivateProfileStringW(L"GROUP", key.first, key.second, path);
    }
    HWND Window(LPCWSTR className, LPCWSTR title)
    {
        HWND window = wintest::CreateMessageWindow(className, LoggingProc, title);
        m_windows.push_back(window);
        return window;
    }
    HWND Service() { return m_service = Window(L"PageTestService", TITLE_HID_SERVICE); }
    CDTCfgDlg* Start()
    {
        InitialPageInfo(m_host);
        return CurrentPage();
    }
    void Click(CDTCfgDlg* page, int button)
    {
        page->SendMessage(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(page->Button(button).m_hWnd));
    }
    std::vector<Logged> Take(HWND window)
    {
        wintest::DrainMessages();
        std::vector<Logged> taken, rest;
        for (const Logged& entry : g_log)
            (entry.window == window ? taken : rest).push_back(entry);
        g_log = rest;
        return taken;
    }

    CTestStore m_store{L"page", RecordOpen};
    HWND m_host = nullptr;
    HWND m_service = nullptr;
    std::vector<HWND> m_windows;
};

TEST_F(PageTest, WithoutTheHeadsetWarnsEndsAndClosesTheLauncherYetStartsTheService)
{
    SetPlug(L"0");
    wintest::DialogEnder ender(L"VELMARO PROWaning", IDOK);
    CDTCfgDlg* page = Start();
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(ender.Posted());
    const std::vector<Logged> host = Take(m_host);
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0].message, UINT(WM_CLOSE));
    ASSERT_EQ(g_opened.size(), 1u);
    EXPECT_TRUE(EndsWith(g_opened[0], L"\\VELMARO RAVIVA.exe"));
    EXPECT_EQ(g_opened[0].find(L"\\\\"), std::wstring::npos);
}

TEST_F(PageTest, StartsTheServiceAndTheTrayOnlyWhenMissing)
{
    struct Row
    {
        const char* name;
        bool service, tray;
        std::vector<std::wstring> opened;
    };
    const Row rows[] = {
        {"neither runs", false, false, {L"\\Nimbrel.exe", L"\\VELMARO RAVIVA.exe"}},
        {"the tray runs", false, true, {L"\\VELMARO RAVIVA.exe"}},
        {"both run", true, true, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_opened.clear();
        if (row.service)
            Service();
        if (row.tray)
            Window(L"PageTestTray", TITLE_TRAY);
        ASSERT_NE(Start(), nullptr);
        ASSERT_EQ(g_opened.size(), row.opened.size());
        for (size_t i = 0; i < row.opened.size(); ++i)
            EXPECT_TRUE(EndsWith(g_opened[i], row.opened[i])) << std::string(g_opened[i].begin(), g_opened[i].end());
        // A plug notice starts the tray again only when its window is missing.
        g_opened.clear();
        CurrentPage()->SendMessage(WM_KALVOR_DEVICE_PLUG);
        EXPECT_EQ(g_opened.size(), row.tray ? 0u : 1u);
        UnIntialPageInfo();
    }
}

TEST_F(PageTest, StartUpSendsTheProfileThenAsksForTheStateThenTheLighting)
{
    SetProfileKeys({{L"EqMode", L"2"}, {L"MonitorSW", L"0"}, {L"LedState1", L"3"}, {L"LedColor", L"255"}});
    Service();
    ASSERT_NE(Start(), nullptr);
    std::vector<Logged> posts = Take(m_service);
    // Surround, mute, two levels, ten bands; only then the query: its answers must not overwrite the profile.
    ASSERT_EQ(posts.size(), 15u);
    EXPECT_EQ(posts[0].message, WM_KALVOR_SET_SURROUND);
    EXPECT_EQ(posts[1].message, WM_KALVOR_SET_MONITOR_MUTE);
    EXPECT_EQ(posts[1].wParam, 1u);
    EXPECT_EQ(posts[2].message, WM_KALVOR_SET_MIC_LEVEL);
    EXPECT_EQ(posts[3].message, WM_KALVOR_SET_MONITOR_LEVEL);
    for (int band = 1; band <= 10; ++band) {
        EXPECT_EQ(posts[3 + band].message, WM_KALVOR_SET_EQ_BAND);
        EXPECT_EQ(posts[3 + band].wParam, WPARAM(band));
    }
    EXPECT_EQ(posts[14].message, WM_KALVOR_QUERY_AUDIO_STATE);
    ASSERT_TRUE(wintest::WaitFor([&] {
        for (const Logged& entry : g_log) {
            if (entry.window == m_service && entry.message == WM_KALVOR_SET_LIGHTING)
                return true;
        }
        return false;
    }));
    posts = Take(m_service);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].wParam, 3u);
    EXPECT_EQ(posts[0].lParam, 255);
}

TEST_F(PageTest, ButtonsPostToTheLauncherAndTheService)
{
    Service();
    CDTCfgDlg* page = Start();
    ASSERT_NE(page, nullptr);
    Take(m_service);
    Take(m_host);
    struct Row
    {
        const char* name;
        int button;
        std::vector<Logged> host, service;
    };
    const Row rows[] = {
        {"next", BTN_NEXT_DEVICE, {{m_host, WM_KALVOR_DEVICE_SWITCH, 0, 1}}, {}},
        {"previous", BTN_PREVIOUS_DEVICE, {{m_host, WM_KALVOR_DEVICE_SWITCH, 0, -1}}, {}},
        {"OK", BTN_OK, {{m_host, WM_CLOSE, 0, 0}}, {{m_service, WM_KALVOR_APPLY_PROFILE, 0, 0}}},
        {"surround on", BTN_SURROUND_ON, {}, {{m_service, WM_KALVOR_SET_SURROUND, 1, 0}}},
        {"surround off", BTN_SURROUND_OFF, {}, {{m_service, WM_KALVOR_SET_SURROUND, 0, 0}}},
        {"noise cancel on", BTN_NOISE_CANCEL_ON, {}, {{m_service, WM_KALVOR_SET_NOISE_CANCEL, 1, 0}}},
        {"manual EQ posts nothing", BTN_EQ_MANUAL, {}, {}},
        {"the audio tab on the audio view", BTN_AUDIO_TAB, {}, {}},
        {"the lighting tab asks for the state", BTN_LIGHTING_TAB, {}, {{m_service, WM_KALVOR_QUERY_AUDIO_STATE, 0, 0}}},
        {"the audio tab asks again", BTN_AUDIO_TAB, {}, {{m_service, WM_KALVOR_QUERY_AUDIO_STATE, 0, 0}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Click(page, row.button);
        const std::vector<Logged> host = Take(m_host);
        ASSERT_EQ(host.size(), row.host.size());
        for (size_t i = 0; i < host.size(); ++i) {
            EXPECT_EQ(host[i].message, row.host[i].message);
            EXPECT_EQ(host[i].lParam, row.host[i].lParam);
        }
        g_log.clear();
    }
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Click(page, row.button);
        const std::vector<Logged> service = Take(m_service);
        ASSERT_EQ(service.size(), row.service.size());
        for (size_t i = 0; i < service.size(); ++i) {
            EXPECT_EQ(service[i].message, row.service[i].message);
            EXPECT_EQ(service[i].wParam, row.service[i].wParam);
        }
    }
    EXPECT_EQ(page->Button(BTN_AUDIO_TAB).m_on, 1);
    EXPECT_EQ(page->Button(BTN_LIGHTING_TAB).m_on, 0);
    EXPECT_EQ(page->CurrentView(), VIEW_AUDIO);
    EXPECT_EQ(g_SettingBlock.profile.NoiseConcellationSW, 1);

    // The monitor-mute toggle flips before its click arrives; preset 2 posts ten flat bands.
    page->Button(BTN_MONITOR_MUTE).m_on = 1;
    Click(page, BTN_MONITOR_MUTE);
    Click(page, BTN_EQ_PRESET_1 + 1);
    const std::vector<Logged> service = Take(m_service);
    ASSERT_EQ(service.size(), 11u);
    EXPECT_EQ(service[0].message, WM_KALVOR_SET_MONITOR_MUTE);
    EXPECT_EQ(service[0].wParam, 1u);
    EXPECT_EQ(g_SettingBlock.profile.MonitorSW, 0);
    for (int band = 1; band <= 10; ++band) {
        EXPECT_EQ(service[band].wParam, WPARAM(band));
        EXPECT_EQ(service[band].lParam, 20);
        EXPECT_EQ(g_SettingBlock.profile.EqSlider[band - 1], 20);
    }
    EXPECT_EQ(g_SettingBlock.profile.EqMode, 2);
    EXPECT_EQ(page->Button(BTN_EQ_PRESET_1 + 1).m_on, 1);

    // Cancel and close send the saved settings to the headset again and close the launcher.
    g_log.clear();
    for (int button : {BTN_CANCEL, BTN_CLOSE}) {
        SCOPED_TRACE(button);
        g_SettingBlock.profile.MicInValue = 11;
        g_SavedSettingBlock.profile.MicInValue = 77;
        Click(page, button);
        const std::vector<Logged> host = Take(m_host), posts = Take(m_service);
        ASSERT_EQ(host.size(), 1u);
        EXPECT_EQ(host[0].message, UINT(WM_CLOSE));
        ASSERT_EQ(posts.size(), 14u);
        EXPECT_EQ(posts[2].message, WM_KALVOR_SET_MIC_LEVEL);
        EXPECT_EQ(posts[2].lParam, 77);
    }
    // Each view shows its own controls only; the key-assignment ones stay hidden.
    auto shown = [&](int button) { return (page->Button(button).GetStyle() & WS_VISIBLE) != 0; };
    for (int view : {BTN_LIGHTING_TAB, BTN_AUDIO_TAB}) {
        SCOPED_TRACE(view);
        Click(page, view);
        const bool lighting = view == BTN_LIGHTING_TAB;
        EXPECT_EQ(shown(BTN_SURROUND_ON), !lighting);
        EXPECT_EQ(shown(BTN_DELETE_PRESET), !lighting);
        EXPECT_EQ(shown(BTN_LIGHTING_MODE_1), lighting);
        EXPECT_EQ(shown(BTN_LIGHTING_LABEL_3), lighting);
        EXPECT_FALSE(shown(BTN_KEY_TAB_A));
        EXPECT_FALSE(shown(BTN_KEY_DROP));
        EXPECT_TRUE(shown(BTN_OK));
    }
    Click(page, BTN_MINIMIZE);
    EXPECT_TRUE(IsIconic(m_host));
}

TEST_F(PageTest, EnterAndEscapeNeitherEndThePageNorPressAButton)
{
    CDTCfgDlg* page = Start();
    ASSERT_NE(page, nullptr);
    Take(m_host);
    for (int button : {BTN_OK, BTN_CLOSE}) {
        page->Button(button).ShowWindow(SW_SHOW);
        for (WPARAM key : {WPARAM(VK_RETURN), WPARAM(VK_ESCAPE)}) {
            SCOPED_TRACE(key);
            ::SetFocus(page->Button(button).m_hWnd);
            MSG msg = {page->Button(button).m_hWnd, WM_KEYDOWN, key, 1, 0, {0, 0}};
            EXPECT_FALSE(DllPreTranslateMessage(&msg));
            EXPECT_TRUE(Take(m_host).empty());
            EXPECT_TRUE(IsWindow(page->m_hWnd));
            EXPECT_TRUE(GetWindowLongW(page->m_hWnd, GWL_STYLE) & WS_VISIBLE);
            // Only key-ups (re)start the colour edits' timer.
            EXPECT_FALSE(KillTimer(page->m_hWnd, TIMER_COLOUR_EDIT));
            msg.message = WM_KEYUP;
            DllPreTranslateMessage(&msg);
            EXPECT_TRUE(KillTimer(page->m_hWnd, TIMER_COLOUR_EDIT));
        }
    }
}

TEST_F(PageTest, ProfileButtonComesBackWithoutAnAnswer)
{
    struct Row
    {
        const char* name;
        bool service, answer;
    };
    for (const Row& row : {Row{"no service", false, false}, Row{"an answering service", true, true},
                           Row{"a silent service", true, false}}) {
        SCOPED_TRACE(row.name);
        if (row.service)
            Service();
        CDTCfgDlg* page = Start();
        ASSERT_NE(page, nullptr);
        page->RefreshControls();
        HWND button = page->Button(BTN_PROFILE).m_hWnd;
        EXPECT_FALSE(IsWindowEnabled(button));
        if (row.answer) {
            ASSERT_TRUE(wintest::WaitFor([&] {
                for (const Logged& entry : g_log) {
                    if (entry.message == WM_KALVOR_SET_LIGHTING)
                        return true;
                }
                return false;
            }));
            EXPECT_FALSE(IsWindowEnabled(button));
            MSG msg = {page->m_hWnd, WM_KALVOR_APPLY_PROFILE, 0, 0, 0, {0, 0}};
            DllPreTranslateMessage(&msg);
            EXPECT_TRUE(IsWindowEnabled(button));
        } else {
            EXPECT_TRUE(wintest::WaitFor([&] { return IsWindowEnabled(button) != FALSE; }, 8000));
        }
        UnIntialPageInfo();
        for (HWND window : m_windows)
            DestroyWindow(window);
        m_windows.clear();
        g_log.clear();
    }
}

TEST_F(PageTest, SliderMovesAndBandReports)
{
    SetProfileKeys({{L"EqMode", L"5"}});
    Service();
    CDTCfgDlg* page = Start();
    ASSERT_NE(page, nullptr);
    page->RefreshControls();
    Take(m_service);
    // Band 3 moved from preset 5: manual mode, only band 3 posted.
    page->SendMessage(WM_USER_SLIDER_MOVED, 7, 11003);
    std::vector<Logged> posts = Take(m_service);
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].message, WM_KALVOR_SET_EQ_BAND);
    EXPECT_EQ(posts[0].wParam, 3u);
    EXPECT_EQ(posts[0].lParam, 7);
    // The sliders never move themselves: the page puts each thumb at the value it stored.
    EXPECT_EQ(page->m_sliders[2].GetPos(), 7);
    page->SendMessage(WM_USER_SLIDER_MOVED, 400, SLIDER_MIC);
    EXPECT_EQ(page->m_sliders[SLIDER_MIC - SLIDER_EQ_FIRST].GetPos(), 100);
    Take(m_service);
    EXPECT_EQ(g_SettingBlock.profile.EqMode, EQ_MODE_MANUAL);
    EXPECT_EQ(page->Button(BTN_EQ_MANUAL).m_on, 1);
    EXPECT_EQ(page->Button(BTN_EQ_PRESET_1 + 4).m_on, 0);
    EXPECT_TRUE(IsWindowEnabled(page->Button(BTN_SAVE_PRESET).m_hWnd));
    // Its echo is dropped once, the next report is taken.
    page->SendMessage(WM_KALVOR_EQ_STATE, 3, 30);
    EXPECT_EQ(g_SettingBlock.profile.EqSlider[2], 7);
    page->SendMessage(WM_KALVOR_EQ_STATE, 3, 99);
    EXPECT_EQ(g_SettingBlock.profile.EqSlider[2], 40);
    // A press whose release the launcher's move loop took: the flag no longer holds reports back once the
    // button is up.
    page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(3, 3));
    page->SendMessage(WM_KALVOR_EQ_STATE, 3, 12);
    EXPECT_EQ(g_SettingBlock.profile.EqSlider[2], 12);
    const std::vector<Logged> host = Take(m_host);
    ASSERT_EQ(host.size(), 1u);
    EXPECT_EQ(host[0].message, UINT(WM_NCLBUTTONDOWN));
    EXPECT_EQ(host[0].wParam, WPARAM(HTCAPTION));
    EXPECT_EQ(host[0].lParam, MAKELPARAM(3, 3));
    // Reports from any sender are stored in range.
    page->SendMessage(WM_KALVOR_AUDIO_STATE, AUDIO_ITEM_MIC_LEVEL, 400);
    EXPECT_EQ(g_SettingBlock.profile.MicInValue, 100);
    page->SendMessage(WM_KALVOR_AUDIO_STATE, AUDIO_ITEM_MONITOR_MUTE, 1);
    EXPECT_EQ(g_SettingBlock.profile.MonitorSW, 0);
    EXPECT_EQ(page->Button(BTN_MONITOR_MUTE).m_on, 1);
    page->SendMessage(WM_KALVOR_AUDIO_STATE, AUDIO_ITEM_MONITOR_MUTE, 3);
    EXPECT_EQ(g_SettingBlock.profile.MonitorSW, 1);
    EXPECT_EQ(page->Button(BTN_MONITOR_MUTE).m_on, 0);
    EXPECT_TRUE(Take(m_service).empty());
}

// Real mouse input on an empty part of the page: band reports wait while the button is held, and come
// through again once it is up even though the launcher's move loop took the release from the page.
TEST_F(PageTest, BandReportsWaitOnlyWhileTheButtonIsHeld)
{
    SetWindowPos(m_host, HWND_TOPMOST, 0, 0, 1000, 650, SWP_SHOWWINDOW);
    SetForegroundWindow(m_host);
    CDTCfgDlg* page = Start();
    ASSERT_NE(page, nullptr);
    page->RefreshControls();
    // The echo of the refresh, if any, goes first.
    page->SendMessage(WM_KALVOR_EQ_STATE, 3, 15);
    page->SendMessage(WM_KALVOR_EQ_STATE, 3, 15);
    ASSERT_EQ(g_SettingBlock.profile.EqSlider[2], 15);
    POINT empty = {};
    bool found = false;
    for (empty.y = 600; empty.y > 300 && !found; empty.y -= 10) {
        for (empty.x = 10; empty.x < 990 && !found; empty.x += 10) {
            POINT screen = empty;
            ClientToScreen(page->m_hWnd, &screen);
            found = WindowFromPoint(screen) == page->m_hWnd;
        }
    }
    ASSERT_TRUE(found);
    ClientToScreen(page->m_hWnd, &empty);
    SetCursorPos(empty.x, empty.y);
    Take(m_host);

    wintest::MouseButton(MOUSEEVENTF_LEFTDOWN);
    ASSERT_TRUE(wintest::WaitFor([&] {
        for (const Logged& entry : g_log) {
            if (entry.window == m_host && entry.message == WM_NCLBUTTONDOWN)
                return true;
        }
        return false;
    }));
    page->SendMessage(WM_KALVOR_EQ_STATE, 3, 12);
    EXPECT_EQ(g_SettingBlock.profile.EqSlider[2], 15);

    // The move loop takes the release: the page never sees it.
    wintest::MouseButton(MOUSEEVENTF_LEFTUP);
    MSG release = {};
    const DWORD start = GetTickCount();
    while (!PeekMessageW(&release, page->m_hWnd, WM_LBUTTONUP, WM_LBUTTONUP, PM_REMOVE)) {
        ASSERT_LT(GetTickCount() - start, 5000u) << "no release";
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_INPUT);
    }
    page->SendMessage(WM_KALVOR_EQ_STATE, 3, 12);
    EXPECT_EQ(g_SettingBlock.profile.EqSlider[2], 12);
    EXPECT_EQ(page->m_sliders[2].GetPos(), 12);
}

TEST_F(PageTest, ManualCurveNameIsLookedUpInTheStoresList)
{
    SetProfileKeys({{L"EqMode", L"13"}, {L"EqManualname", L"Rock"}, {L"EqSlider3", L"33"}});
    _EqListItem item = {};
    wcscpy_s(item.EqualizerName, L"Rock");
    for (int& step : item.EqSlider)
        step = 33;
    SetEqListItem(0, item);
    SetEqListCount(1);
    Service();
    CDTCfgDlg* page = Start();
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->Button(BTN_EQ_NAME).GetButtonText(), L"Rock");
    EXPECT_STREQ(g_SettingBlock.profile.EqManualname, L"Rock");
    const std::vector<Logged> posts = Take(m_service);
    ASSERT_GE(posts.size(), 14u);
    EXPECT_EQ(posts[6].lParam, 33);  // band 3 from the profile, not the fallback curve's 22
}

TEST_F(PageTest, UnlistedManualCurveSendsTheFallbackAndKeepsTheBands)
{
    SetProfileKeys({{L"EqMode", L"13"}, {L"EqManualname", L"Gone"}, {L"EqSlider3", L"33"}});
    Service();
    CDTCfgDlg* page = Start();
    ASSERT_NE(page, nullptr);
    EXPECT_STREQ(page->Button(BTN_EQ_NAME).GetButtonText(), L"");
    EXPECT_STREQ(g_SettingBlock.profile.EqManualname, L"");
    EXPECT_EQ(g_SettingBlock.profile.EqSlider[2], 33);
    const std::vector<Logged> posts = Take(m_service);
    ASSERT_GE(posts.size(), 14u);
    EXPECT_EQ(posts[6].lParam, 22);
}

TEST_F(PageTest, ProfilePictureGoesThroughTheStoresPathCheck)
{
    struct Row
    {
        const char* name;
        LPCWSTR icon;
        LPCWSTR file;
    };
    const Row rows[] = {
        {"a picture", L"Link picture-3.jpg", L"\\VELMARO PRO\\Skin\\Profile\\Link picture-3.jpg"},
        {"none", L"", L"\\VELMARO PRO\\Skin\\Profile\\Link picture-1.jpg"},
        {"a refused name", L"..\\..\\x.jpg", L"\\VELMARO PRO\\Skin\\Profile\\Link picture-1.jpg"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetProfileKeys({{L"ProfileIcon", row.icon}});
        CDTCfgDlg* page = Start();
        ASSERT_NE(page, nullptr);
        EXPECT_TRUE(EndsWith(static_cast<LPCWSTR>(page->ProfilePicturePath()), row.file));
        UnIntialPageInfo();
    }
}

TEST_F(PageTest, ShowsOneWarningAtATime)
{
    CDTCfgDlg* page = Start();
    ASSERT_NE(page, nullptr);
    // The marker arrives inside the dialogs' loops: it counts them and ends them all.
    // Owned by the page's top-level window, which it disables: the launcher is not clickable meanwhile.
    static size_t dialogs = 0;
    static HWND owner = nullptr;
    static BOOL ownerEnabled = TRUE;
    dialogs = 0;
    HWND marker = wintest::CreateMessageWindow(
        L"PageTestMarker", [](HWND window, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
            if (message == WM_APP) {
                const std::vector<HWND> open = wintest::TopLevelWindows(L"VELMARO PROWaning");
                dialogs = open.size();
                owner = open.empty() ? nullptr : GetWindow(open[0], GW_OWNER);
                ownerEnabled = owner ? IsWindowEnabled(owner) : TRUE;
                for (HWND dialog : open)
                    PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                return 0;
            }
            return DefWindowProcW(window, message, wParam, lParam);
        });
    m_windows.push_back(marker);
    page->PostMessage(WM_KALVOR_SHOW_WARNING);
    page->PostMessage(WM_KALVOR_SHOW_WARNING);
    PostMessageW(marker, WM_APP, 0, 0);
    wintest::DrainMessages();
    EXPECT_EQ(dialogs, 1u);
    EXPECT_EQ(owner, m_host);
    EXPECT_FALSE(ownerEnabled);
    EXPECT_TRUE(IsWindowEnabled(m_host));
    EXPECT_TRUE(wintest::TopLevelWindows(L"VELMARO PROWaning").empty());
}

TEST_F(PageTest, WebSiteOpensOnlyWebAddresses)
{
    CDTCfgDlg* page = Start();
    ASSERT_NE(page, nullptr);
    const std::wstring module = m_store.Folder() + L"module\\";
    CreateDirectoryW(module.c_str(), nullptr);
    CreateDirectoryW((module + L"skins").c_str(), nullptr);
    SetModuleFolder(module.c_str());
    const std::wstring skin = module + L"skins\\skin_main.ini";
    struct Row
    {
        const char* name;
        LPCWSTR address;  // null: no setting
        LPCWSTR opened;   // null: nothing
    };
    const Row rows[] = {
        {"the default", nullptr, WEB_SITE_DEFAULT},
        {"an http address", L"http://example.org/a", L"http://example.org/a"},
        {"a program", L"C:\\windows\\system32\\calc.exe", nullptr},
        {"a bare name", L"calc", nullptr},
        {"a file address", L"file:///C:/x.exe", nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        WritePrivateProfileStringW(L"Setting", L"WebSite", row.address, skin.c_str());
        g_opened.clear();
        Click(page, BTN_WEB_SITE);
        ASSERT_EQ(g_opened.size(), row.opened ? 1u : 0u);
        if (row.opened) {
            EXPECT_EQ(g_opened[0], row.opened);
        }
    }
}

TEST_F(PageTest, NeighbourButtonsFollowTheNamesAndDestructionClosesTheDialogs)
{
    CDTCfgDlg* page = Start();
    ASSERT_NE(page, nullptr);
    const LRESULT icon = page->SendMessage(WM_GETICON, ICON_BIG);
    EXPECT_NE(icon, 0);
    EXPECT_EQ(page->SendMessage(WM_GETICON, ICON_SMALL), icon);
    EXPECT_EQ(page->SendMessage(WM_QUERYDRAGICON), icon);
    page->SetPrevNextDevice(nullptr, L"HEADSET C");
    EXPECT_FALSE(IsWindowEnabled(page->Button(BTN_PREVIOUS_DEVICE).m_hWnd));
    EXPECT_TRUE(IsWindowEnabled(page->Button(BTN_NEXT_DEVICE).m_hWnd));
    page->SetPrevNextDevice(L"HEADSET A", L"");
    EXPECT_TRUE(IsWindowEnabled(page->Button(BTN_PREVIOUS_DEVICE).m_hWnd));
    EXPECT_FALSE(IsWindowEnabled(page->Button(BTN_NEXT_DEVICE).m_hWnd));

    std::vector<HWND> dialogs;
    for (LPCWSTR title : {TITLE_LAUNCH_PROGRAM, TITLE_MACRO_EDITOR, TITLE_SINGLE_KEY, TITLE_MANAGE_PROFILE})
        dialogs.push_back(Window(L"PageTestDialog", title));
    g_log.clear();
    UnIntialPageInfo();
    wintest::DrainMessages();
    for (HWND dialog : dialogs) {
        int closes = 0;
        for (const Logged& entry : g_log)
            closes += entry.window == dialog && entry.message == WM_CLOSE;
        EXPECT_EQ(closes, 1);
    }
}

}  // namespace
