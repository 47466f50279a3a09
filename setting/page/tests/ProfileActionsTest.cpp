// The page's lighting view, profiles, presets and apply on a page under a test host, with a stand-in
// service window and the page's dialogs and screen reads answered by the test.
#include "public/IniFile.h"
#include "public/ProgramMessages.h"
#include "public/StoreText.h"
#include "setting/controls/MacroNameMenu.h"
#include "setting/controls/RgnWnd.h"
#include "setting/controls/SkinScrollWnd.h"
#include "setting/page/DTCfgDlg.h"
#include "setting/page/LightingViewCore.h"
#include "setting/page/PageModule.h"
#include "setting/page/resource.h"
#include "setting/page/tests/TestStore.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

std::vector<MSG> g_posts;  // what reached the stand-in service

LRESULT CALLBACK ServiceProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= WM_USER && message < 0xC000)
        g_posts.push_back({window, message, wParam, lParam, 0, {0, 0}});
    return DefWindowProcW(window, message, wParam, lParam);
}

BOOL OpenNothing(LPCWSTR)
{
    return TRUE;
}

// The page with its dialogs and screen reads answered here.
class CTestPage : public CDTCfgDlg
{
public:
    int loadingRuns = 0;
    std::function<void()> manager;
    COLORREF screenColour = CLR_INVALID;
    std::vector<CPoint> reads;

protected:
    INT_PTR RunLoadingDialog(int applyParam) override
    {
        ++loadingRuns;
        return CDTCfgDlg::RunLoadingDialog(applyParam);
    }
    void OpenProfileManager() override
    {
        if (manager)
            manager();
    }
    COLORREF ReadScreenColour(CPoint screen) override
    {
        reads.push_back(screen);
        return screenColour;
    }
};

std::wstring FileText(const CString& path)
{
    const std::string bytes = wintest::ReadFileBytes(static_cast<LPCWSTR>(path));
    return std::wstring(reinterpret_cast<const wchar_t*>(bytes.data()), bytes.size() / sizeof(wchar_t));
}

class ProfileActionsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_posts.clear();
        m_host = wintest::CreateMessageWindow(L"ProfileTestHost", DefWindowProcW, L"host");
        // Not at the screen's origin, so client and screen coordinates differ.
        SetWindowPos(m_host, nullptr, 230, 140, 1000, 600, SWP_NOZORDER | SWP_NOACTIVATE);
        AfxGdiplusStartup();
        SetModuleFolder(wintest::ProgramFolder().c_str());
        GetDataFolder();
        CreateDefaultFiles();
        ReadSettings();
    }
    void TearDown() override
    {
        Stop();
        AfxGdiplusShutdown();
        UnregisterRgnButtonClass();
        UnregisterSkinScrollFrameClass();
        if (m_service)
            DestroyWindow(m_service);
        DestroyWindow(m_host);
    }
    void Service() { m_service = wintest::CreateMessageWindow(L"ProfileTestService", ServiceProc, TITLE_HID_SERVICE); }
    CTestPage* Start()
    {
        m_parent.Attach(m_host);
        m_page = new CTestPage;
        EXPECT_TRUE(m_page->Create(IDD_SETTING_PAGE, &m_parent));
        m_page->ShowWindow(SW_SHOW);
        // The refresh's lighting post comes 200 ms after the start.
        if (m_service) {
            EXPECT_TRUE(wintest::WaitFor([] { return Posted(WM_KALVOR_SET_LIGHTING); }));
        }
        wintest::DrainMessages();
        g_posts.clear();
        return m_page;
    }
    void Stop()
    {
        if (m_page) {
            m_page->DestroyWindow();
            delete m_page;
            m_page = nullptr;
        }
        if (m_parent.m_hWnd)
            m_parent.Detach();
    }
    static bool Posted(UINT message)
    {
        for (const MSG& post : g_posts) {
            if (post.message == message)
                return true;
        }
        return false;
    }
    void Click(HWND sender)
    {
        m_page->SendMessage(WM_COMMAND, MAKEWPARAM(0, BN_CLICKED), reinterpret_cast<LPARAM>(sender));
    }
    void Click(int button) { Click(m_page->Button(button).m_hWnd); }
    void ShowLighting()
    {
        Click(BTN_AUDIO_TAB);
        Click(BTN_LIGHTING_TAB);
    }
    static bool Shown(CWnd& window) { return (window.GetStyle() & WS_VISIBLE) != 0; }
    static CString ProfilePath(LPCWSTR name)
    {
        CString path;
        GetProfileFilePath(name, path);
        return path;
    }
    // Every file of the store, as text, to see that something left it alone.
    std::vector<std::wstring> Store()
    {
        std::vector<std::wstring> files;
        CString config;
        GetConfigFilePath(config);
        files.push_back(FileText(config));
        for (int entry = 0; entry < GetProfileListCount(); ++entry) {
            _ProfileListItem item = {};
            GetProfileListItem(entry, item);
            files.push_back(FileText(ProfilePath(item.ProfileName)));
        }
        for (int entry = 0; entry < GetEqListCount(); ++entry) {
            _EqListItem item = {};
            GetEqListItem(entry, item);
            CString path;
            GetEqualizerFilePath(item.EqualizerName, path);
            files.push_back(FileText(path));
        }
        return files;
    }
    static void AddProfile(int entry, LPCWSTR name, int micLevel)
    {
        _ProfileListItem item = {};
        CopyToField(item.ProfileName, name);
        SetProfileListItem(entry, item);
        SetProfileListCount(entry + 1);
        _ProfileInfo profile = g_SettingBlock.profile;
        profile.MicInValue = micLevel;
        WriteProfileFile(ProfilePath(name), profile);
    }
    static void AddPreset(int entry, LPCWSTR name, int step)
    {
        _EqListItem item = {};
        CopyToField(item.EqualizerName, name);
        item.EqualizerID = entry;
        for (int& band : item.EqSlider)
            band = step;
        SetEqListItem(entry, item);
        SetEqListCount(entry + 1);
    }

    CTestStore m_store{L"profile", OpenNothing};
    HWND m_host = nullptr;
    HWND m_service = nullptr;
    CWnd m_parent;
    CTestPage* m_page = nullptr;
};

TEST_F(ProfileActionsTest, LightingStatesLayTheViewOut)
{
    CTestPage* page = Start();
    struct Row
    {
        int state;
        int pressed;  // 0: none
        int fields;
        int shift;
        bool colourControls, speed, colourMarkers;
    };
    const Row rows[] = {
        {1, 1, 0, 0, true, false, true},   {2, 2, 4, 60, true, true, true},   {3, 3, 0, 0, false, false, false},
        {4, 4, 2, 100, true, true, true},  {5, 5, 5, 40, true, true, true},   {6, 6, 7, 0, true, true, true},
        {7, 0, 0, 0, false, false, false}, {8, 0, 0, 0, false, false, false},
    };
    for (int n = 0; n < 7; ++n)
        g_SettingBlock.profile.Led7Color[n] = 0x010101 * (n + 1);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.state);
        g_SettingBlock.profile.LedState1 = row.state;
        // From state 3, which hides and disables the most; 7 and 8 leave those controls as they were.
        if (row.state >= 7) {
            g_SettingBlock.profile.LedState1 = 3;
            ShowLighting();
            g_SettingBlock.profile.LedState1 = row.state;
        }
        ShowLighting();
        for (int mode = 1; mode <= 6; ++mode)
            EXPECT_EQ(page->Button(BTN_LIGHTING_MODE_1 + mode - 1).m_on, mode == row.pressed ? 1 : 0) << mode;
        EXPECT_EQ(page->LightingStateIndex(), row.state - 1);
        for (int field = 0; field < COLOUR_FIELD_COUNT; ++field) {
            EXPECT_EQ(Shown(page->m_colourFields[field]), field < row.fields) << field;
            if (field > 0) {
                EXPECT_EQ(Shown(page->Button(BTN_COLOUR_FRAME_1 + field - 1)), field < row.fields) << field;
            }
        }
        if (row.fields > 0) {
            CRect rect;
            page->m_colourFields[0].GetWindowRect(&rect);
            page->ScreenToClient(&rect);
            EXPECT_EQ(rect.left, page->m_colourFieldRects[0].left + row.shift);
        }
        if (row.state == 6) {
            EXPECT_EQ(page->m_colourFields[6].m_fill, COLORREF(0x070707));
        }
        EXPECT_EQ(Shown(page->m_colourEdits[0]), row.colourControls);
        EXPECT_EQ(Shown(page->Button(BTN_PRESET_COLOUR_1 + 9)), row.colourControls);
        EXPECT_EQ(page->m_markers[3].IsWindowEnabled() != FALSE, row.speed);
        EXPECT_EQ(page->m_markers[0].IsWindowEnabled() != FALSE, row.colourMarkers);
        EXPECT_EQ(g_SettingBlock.profile.LedState1, row.state);
    }
}

TEST_F(ProfileActionsTest, LightingClicksChangeOnlyTheWorkingProfile)
{
    Service();
    CTestPage* page = Start();
    const std::vector<std::wstring> store = Store();
    const _SettingBlock saved = g_SavedSettingBlock;
    Click(BTN_LIGHTING_TAB);
    wintest::DrainMessages();
    g_posts.clear();
    g_SettingBlock.profile.FlashState1 = 4;
    Click(BTN_LIGHTING_MODE_1 + 4);
    EXPECT_EQ(g_SettingBlock.profile.LedState1, 5);
    EXPECT_EQ(g_SettingBlock.profile.FlashState1, 0);
    // Field 3 selected, then preset colour 2: the field takes the colour without a paint.
    Click(page->m_colourFields[2].m_hWnd);
    EXPECT_EQ(page->SelectedColourField(), 2);
    EXPECT_EQ(page->m_colourFields[2].m_on, 1);
    Click(BTN_PRESET_COLOUR_1 + 1);
    EXPECT_EQ(g_SettingBlock.profile.LedColor, int(RGB(220, 9, 26)));
    EXPECT_EQ(g_SettingBlock.profile.Led5Color[2], int(RGB(220, 9, 26)));
    EXPECT_EQ(page->m_colourFields[2].m_fill, RGB(220, 9, 26));
    CString text;
    page->m_colourEdits[0].GetWindowText(text);
    EXPECT_STREQ(text, L"220");
    EXPECT_EQ(page->m_markers[2].GetPos(), 26);
    // A second click on the field clears the selection.
    Click(page->m_colourFields[2].m_hWnd);
    EXPECT_EQ(page->SelectedColourField(), -1);
    EXPECT_EQ(page->m_colourFields[2].m_on, 0);

    // Markers and edits, each limited to a byte; the speed to 1 to 10.
    page->SendMessage(WM_USER_SLIDER_MOVED, 300, MARKER_GREEN);
    EXPECT_EQ(ColourByte(g_SettingBlock.profile.LedColor, 1), 255);
    page->SendMessage(WM_USER_SLIDER_MOVED, 0, MARKER_SPEED);
    EXPECT_EQ(g_SettingBlock.profile.LedSpeed, 1);
    page->m_colourEdits[0].SetWindowText(L"300");
    page->m_colourEdits[2].SetWindowText(L"");
    page->SendMessage(WM_USER_CLREDIT_KEY);
    EXPECT_EQ(g_SettingBlock.profile.LedColor, int(RGB(255, 255, 0)));
    page->SendMessage(WM_TIMER, TIMER_COLOUR_EDIT);
    page->m_colourEdits[0].GetWindowText(text);
    EXPECT_STREQ(text, L"255");

    wintest::DrainMessages();
    EXPECT_TRUE(g_posts.empty());
    EXPECT_EQ(Store(), store);
    EXPECT_EQ(memcmp(&g_SavedSettingBlock, &saved, sizeof(saved)), 0);
}

TEST_F(ProfileActionsTest, PalettePickReadsTheScreenAtThePoint)
{
    CTestPage* page = Start();
    Click(BTN_LIGHTING_TAB);
    Click(BTN_LIGHTING_MODE_1 + 4);
    struct Row
    {
        const char* name;
        COLORREF colour;
        bool taken;
    };
    const Row rows[] = {
        {"a colour", RGB(10, 200, 30), true},
        {"white", 0xFFFFFF, false},
        {"near black", 300, false},
        {"a failed read", CLR_INVALID, false},
    };
    const CPoint point(700, 270);
    CPoint screen = point;
    page->ClientToScreen(&screen);
    ASSERT_NE(screen, point);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        g_SettingBlock.profile.LedColor = 0x123456;
        page->reads.clear();
        page->screenColour = row.colour;
        page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
        page->SendMessage(WM_LBUTTONUP, 0, MAKELPARAM(point.x, point.y));
        ASSERT_EQ(page->reads.size(), 1u);
        EXPECT_EQ(page->reads[0], screen);
        EXPECT_EQ(g_SettingBlock.profile.LedColor, row.taken ? int(row.colour) : 0x123456);
        if (row.taken) {
            EXPECT_TRUE(page->PaletteMarkerShown());
        }
    }
    // The cursor: a cross over a colour of the palette, the forbidden one there in state 3.
    page->screenColour = RGB(10, 200, 30);
    page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    EXPECT_EQ(page->OverrideCursor(), LoadCursorW(nullptr, IDC_CROSS));
    Click(BTN_LIGHTING_MODE_1 + 2);
    page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x, point.y));
    const HCURSOR forbidden = page->OverrideCursor();
    EXPECT_NE(forbidden, nullptr);
    EXPECT_NE(forbidden, LoadCursorW(nullptr, IDC_CROSS));
    EXPECT_NE(forbidden, LoadCursorW(nullptr, IDC_ARROW));
    page->SendMessage(WM_MOUSEMOVE, 0, MAKELPARAM(point.x + 1, point.y));
    EXPECT_EQ(page->OverrideCursor(), forbidden);
    // A press on another view hides the marker.
    Click(BTN_AUDIO_TAB);
    page->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(point.x, point.y));
    EXPECT_FALSE(page->PaletteMarkerShown());
}

TEST_F(ProfileActionsTest, ApplyWritesAndEnablesTheButtonsWithOrWithoutAnAnswer)
{
    for (bool service : {false, true}) {
        SCOPED_TRACE(service);
        if (service)
            Service();
        CTestPage* page = Start();
        g_SettingBlock.profile.LedColor = RGB(1, 2, 3);
        g_SettingBlock.profile.MicInValue = 17;
        Click(BTN_APPLY);
        wintest::DrainMessages();
        EXPECT_EQ(page->loadingRuns, service ? 1 : 0);
        EXPECT_EQ(Posted(WM_KALVOR_APPLY_PROFILE), service);
        EXPECT_TRUE(page->Button(BTN_OK).IsWindowEnabled());
        EXPECT_TRUE(page->Button(BTN_APPLY).IsWindowEnabled());
        CIniFile profile(ProfilePath(L"Profile 1"));
        EXPECT_EQ(static_cast<int>(profile.GetInt(L"GROUP", L"LedColor", -1)), int(RGB(1, 2, 3)));
        EXPECT_EQ(static_cast<int>(profile.GetInt(L"GROUP", L"MicInValue", -1)), 17);
        EXPECT_EQ(memcmp(&g_SavedSettingBlock, &g_SettingBlock, sizeof(g_SettingBlock)), 0);
        Stop();
    }
}

TEST_F(ProfileActionsTest, ProfilePickInAnotherModeAsksAndWritesOnlyItsOwnFile)
{
    AddProfile(1, L"Second", 44);
    WritePrivateProfileStringW(L"Setting", L"Profile", L"3", m_store.Folder().c_str());
    CString config;
    GetConfigFilePath(config);
    WritePrivateProfileStringW(L"Setting", L"Profile", L"3", config);
    Service();
    for (WORD answer : {WORD(IDCANCEL), WORD(IDOK)}) {
        SCOPED_TRACE(answer);
        CTestPage* page = Start();
        ASSERT_EQ(g_SettingBlock.Profile, 3);
        const std::wstring first = FileText(ProfilePath(L"Profile 1"));
        const std::vector<std::wstring> store = Store();
        Click(BTN_PROFILE);
        ASSERT_NE(SharedPopupList(), nullptr);
        {
            wintest::DialogEnder ender(L"VELMARO PROWaning", answer);
            page->SendMessage(WM_USER_MENU_SELECT, 1, 0);
            EXPECT_TRUE(ender.Posted());
        }
        EXPECT_EQ(g_SettingBlock.Profile, 0);
        if (answer == IDCANCEL) {
            EXPECT_STREQ(g_SettingBlock.profile.CurrentProfileName, L"Profile 1");
            EXPECT_EQ(Store(), store);
            EXPECT_EQ(page->loadingRuns, 0);
        } else {
            EXPECT_STREQ(g_SettingBlock.profile.CurrentProfileName, L"Second");
            EXPECT_EQ(GetModeProfile(3), 1);
            EXPECT_EQ(FileText(ProfilePath(L"Profile 1")), first);
            EXPECT_EQ(static_cast<int>(CIniFile(ProfilePath(L"Second")).GetInt(L"GROUP", L"MicInValue", -1)), 44);
            EXPECT_EQ(page->loadingRuns, 1);
        }
        EXPECT_STREQ(page->Button(BTN_PROFILE).GetButtonText(), g_SettingBlock.profile.CurrentProfileName);
        Stop();
    }
}

TEST_F(ProfileActionsTest, PresetListOpensRightAfterAStartAndPicksLeaveTheStoreAlone)
{
    AddPreset(0, L"Flat", 20);
    AddPreset(1, L"Odd", 30);
    CString odd;
    GetEqualizerFilePath(L"Odd", odd);
    WritePrivateProfileStringW(L"GROUP", L"EqSlider2", L"41", odd);
    WritePrivateProfileStringW(L"GROUP", L"EqSlider3", nullptr, odd);
    Service();
    CTestPage* page = Start();
    Click(BTN_EQ_MANUAL);
    g_SettingBlock.profile.EqSlider[1] = 7;
    g_SettingBlock.profile.EqSlider[2] = 8;
    const std::vector<std::wstring> store = Store();
    Click(BTN_EQ_NAME);
    CMacroNameMenu* popup = SharedPopupList();
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(IsWindow(popup->m_hWnd));
    EXPECT_EQ(popup->m_list.GetCount(), 2);
    // The click that closes the list opens nothing.
    Click(BTN_EQ_NAME);
    EXPECT_EQ(SharedPopupList(), nullptr);
    Click(BTN_EQ_NAME);
    ASSERT_NE(SharedPopupList(), nullptr);
    page->SendMessage(WM_USER_MENU_SELECT, 7, 0);  // a row the list does not hold
    EXPECT_STREQ(g_SettingBlock.profile.EqManualname, L"");
    g_posts.clear();
    page->SendMessage(WM_USER_MENU_SELECT, 1, 0);
    EXPECT_STREQ(g_SettingBlock.profile.EqManualname, L"Odd");
    EXPECT_STREQ(page->Button(BTN_EQ_NAME).GetButtonText(), L"Odd");
    // Bands 2 (41) and 3 (missing) stay as they were and are not posted.
    EXPECT_EQ(g_SettingBlock.profile.EqSlider[0], 30);
    EXPECT_EQ(g_SettingBlock.profile.EqSlider[1], 7);
    EXPECT_EQ(g_SettingBlock.profile.EqSlider[2], 8);
    wintest::DrainMessages();
    std::vector<WPARAM> bands;
    for (const MSG& post : g_posts) {
        if (post.message == WM_KALVOR_SET_EQ_BAND)
            bands.push_back(post.wParam);
    }
    EXPECT_EQ(bands, (std::vector<WPARAM>{1, 4, 5, 6, 7, 8, 9, 10}));
    EXPECT_EQ(Store(), store);
}

TEST_F(ProfileActionsTest, PresetSaveKeepsThePlaceOfAnotherCaseAndDeleteRenumbers)
{
    AddPreset(0, L"Flat", 20);
    AddPreset(1, L"Rock", 30);
    AddPreset(2, L"Jazz", 10);
    CTestPage* page = Start();
    Click(BTN_EQ_MANUAL);
    for (int& band : g_SettingBlock.profile.EqSlider)
        band = 33;
    struct Row
    {
        LPCWSTR typed;
        int count;
    };
    // Refused before any write: a name that is no safe file name, one that does not fit EqManualname.
    const std::wstring tooLong(EQ_MANUAL_NAME_CHARS, L'n');
    for (LPCWSTR refused : {L"..\\x", L"CON", L""}) {
        const std::vector<std::wstring> store = Store();
        Click(BTN_NEW_PRESET);
        page->m_presetNameEdit.SetWindowText(refused);
        Click(BTN_SAVE_PRESET);
        EXPECT_EQ(Store(), store);
        EXPECT_TRUE(Shown(page->Button(BTN_NEW_PRESET)));
        EXPECT_FALSE(Shown(page->m_presetNameEdit));
    }
    Click(BTN_NEW_PRESET);
    page->m_presetNameEdit.SetWindowText(L"ROCK");
    Click(BTN_SAVE_PRESET);
    EXPECT_EQ(GetEqListCount(), 3);
    _EqListItem item = {};
    GetEqListItem(1, item);
    EXPECT_STREQ(item.EqualizerName, L"ROCK");
    EXPECT_EQ(item.EqSlider[4], 33);
    EXPECT_STREQ(g_SettingBlock.profile.EqManualname, L"ROCK");

    {
        wintest::DialogEnder ender(L"VELMARO PROWaning", IDOK);
        page->m_presetNameEdit.SetWindowText(L"rock");
        Click(BTN_DELETE_PRESET);
        EXPECT_TRUE(ender.Posted());
    }
    EXPECT_EQ(GetEqListCount(), 2);
    const LPCWSTR names[] = {L"Flat", L"Jazz"};
    for (int entry = 0; entry < 2; ++entry) {
        GetEqListItem(entry, item);
        EXPECT_STREQ(item.EqualizerName, names[entry]);
        CString config;
        GetConfigFilePath(config);
        CString section;
        section.Format(L"MyEQlistIconInfo%d", entry);
        EXPECT_EQ(static_cast<int>(CIniFile(config).GetInt(section, L"EqualizerID", -1)), entry);
    }
    CString rock;
    GetEqualizerFilePath(L"Rock", rock);
    EXPECT_EQ(GetFileAttributesW(rock), INVALID_FILE_ATTRIBUTES);
    EXPECT_STREQ(g_SettingBlock.profile.EqManualname, L"");
    EXPECT_STREQ(page->Button(BTN_EQ_NAME).GetButtonText(), L"");
}

TEST_F(ProfileActionsTest, ReloadRepairsTheModeAndTheManagerDropsAnUnlistedPick)
{
    AddProfile(1, L"Second", 44);
    Service();
    CTestPage* page = Start();
    CString config;
    GetConfigFilePath(config);
    for (const auto& row : {std::make_pair(L"4", 4), std::make_pair(L"9", 0), std::make_pair(L"-2", 0)}) {
        WritePrivateProfileStringW(L"Setting", L"Profile", row.first, config);
        page->SendMessage(WM_KALVOR_RELOAD_PROFILE);
        EXPECT_EQ(g_SettingBlock.Profile, row.second);
        EXPECT_EQ(g_SavedSettingBlock.Profile, row.second);
    }
    WritePrivateProfileStringW(L"Setting", L"Profile", L"0", config);
    page->SendMessage(WM_KALVOR_RELOAD_PROFILE);

    // The picked profile's file holds a state no check accepts: the load repairs it.
    WritePrivateProfileStringW(L"GROUP", L"LedState1", L"99", ProfilePath(L"Second"));
    Click(BTN_PROFILE);
    page->SendMessage(WM_USER_MENU_SELECT, 1, 0);
    ASSERT_STREQ(g_SettingBlock.profile.CurrentProfileName, L"Second");
    EXPECT_EQ(g_SettingBlock.profile.LedState1, 1);
    EXPECT_EQ(g_SettingBlock.profile.MicInValue, 44);
    page->manager = [] { SetProfileListCount(1); };
    g_posts.clear();
    Click(BTN_PROFILE_MANAGER);
    EXPECT_STREQ(g_SettingBlock.profile.CurrentProfileName, L"Profile 1");
    EXPECT_STREQ(page->Button(BTN_PROFILE).GetButtonText(), L"Profile 1");
    wintest::DrainMessages();
    EXPECT_TRUE(Posted(WM_KALVOR_RELOAD_PROFILE));
}

}  // namespace
