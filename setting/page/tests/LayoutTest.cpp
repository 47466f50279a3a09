// The page's controls from the skin files: the generated art, a skin of only skin_main.ini, and a module
// folder whose paths do not fit.
#include "classlib/Image.h"
#include "public/IniFile.h"
#include "public/SkinItem.h"
#include "setting/page/AudioView.h"
#include "setting/page/DTCfgDlg.h"
#include "setting/page/SettingExports.h"
#include "setting/page/resource.h"
#include "setting/page/tests/TestStore.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/WinTest.h"

#include <gdiplus.h>

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace {

BOOL IgnoreOpen(LPCWSTR)
{
    return TRUE;
}

std::vector<HWND> Children(HWND parent)
{
    std::vector<HWND> children;
    for (HWND child = GetWindow(parent, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    return children;
}

// The window's own visible style (the test host itself is never shown).
bool Shown(HWND window)
{
    return (GetWindowLongW(window, GWL_STYLE) & WS_VISIBLE) != 0;
}

CRect ChildRect(HWND parent, HWND child)
{
    CRect rect;
    GetWindowRect(child, &rect);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

std::wstring ArtSkins()
{
    return wintest::ProgramFolder() + L"skins\\";
}

// The sizes the page windows under the host take, in order, seen by a hook while the test runs.
HWND g_hookHost = nullptr;
std::vector<CSize> g_pageSizes;

LRESULT CALLBACK SizeHook(int code, WPARAM wParam, LPARAM lParam)
{
    const auto* sent = reinterpret_cast<const CWPSTRUCT*>(lParam);
    if (code == HC_ACTION && sent->message == WM_SIZE && GetParent(sent->hwnd) == g_hookHost)
        g_pageSizes.push_back(CSize(LOWORD(sent->lParam), HIWORD(sent->lParam)));
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// One expected control: where its item stands, the window it must be, its id.
struct Expected
{
    LPCWSTR file;
    LPCWSTR section;
    int key;
    CWnd* window;
    int id;
};

// The order the page makes its controls in, written from the skin files' roles.
std::vector<Expected> CreationOrder(CDTCfgDlg& page)
{
    std::vector<Expected> order;
    auto add = [&](LPCWSTR file, LPCWSTR section, int key, CWnd& window, int id = 0) {
        order.push_back({file, section, key, &window, id});
    };
    const LPCWSTR main = L"skin_main.ini", audio = L"skin_steeings.ini", colour = L"skin_color.ini";
    add(main, L"DEVICE_BUTTON", 1, page.m_buttons[BTN_PREVIOUS_DEVICE]);
    add(main, L"DEVICE_BUTTON", 2, page.m_buttons[BTN_NEXT_DEVICE]);
    const std::pair<int, int> frame[] = {
        {1, BTN_OK},         {2, BTN_CANCEL},     {3, BTN_APPLY},     {11, BTN_AUDIO_TAB}, {12, BTN_LIGHTING_TAB},
        {65, BTN_KEY_TAB_A}, {66, BTN_KEY_TAB_B}, {79, BTN_WEB_SITE}, {83, BTN_KEY_DROP},  {78, BTN_PROFILE_MANAGER},
        {29, BTN_MINIMIZE},  {30, BTN_CLOSE},     {68, BTN_PROFILE},  {32, BTN_HIGHLIGHT}};
    for (const auto& entry : frame)
        add(main, L"BUTTONPOS", entry.first, page.m_buttons[entry.second]);
    for (int key = 1; key <= 21; ++key)
        add(audio, L"BUTTONPOS", key, page.m_buttons[BTN_SURROUND_ON + key - 1]);
    add(audio, L"BUTTONPOS", 21, page.m_presetNameEdit, 20482);
    add(audio, L"BUTTONPOS", 22, page.m_buttons[BTN_SAVE_PRESET]);
    add(audio, L"BUTTONPOS", 23, page.m_buttons[BTN_DELETE_PRESET]);
    for (int key = 1; key <= 12; ++key)
        add(audio, L"SLIDERS", key, page.m_sliders[key - 1], 11000 + key);
    for (int key = 1; key <= 6; ++key)
        add(colour, L"BUTTONPOS", key, page.m_buttons[BTN_LIGHTING_MODE_1 + key - 1]);
    for (int key = 12; key <= 14; ++key)
        add(colour, L"BUTTONPOS", key, page.m_buttons[BTN_LIGHTING_LABEL_1 + key - 12]);
    const int markerIds[] = {10008, 10009, 10010, 10041};
    for (int key = 1; key <= 4; ++key)
        add(colour, L"SLIDERS", key, page.m_markers[key - 1], markerIds[key - 1]);
    for (int key = 1; key <= 10; ++key)
        add(colour, L"COLORBUTTONPOS", key, page.m_buttons[BTN_PRESET_COLOUR_1 + key - 1]);
    for (int field = 1; field <= 7; ++field) {
        add(colour, L"COLORBUTTONPOS2", field, page.m_colourFields[field - 1]);
        if (field < 7)
            add(colour, L"COLORBUTTONPOS2", 10 + field, page.m_buttons[BTN_COLOUR_FRAME_1 + field - 1]);
    }
    for (int key = 1; key <= 3; ++key)
        add(colour, L"EDITINFO", key, page.m_colourEdits[key - 1], 20480 + key);
    return order;
}

CRect SkinRect(const std::wstring& skins, const Expected& expected)
{
    CIniFile ini((skins + expected.file).c_str());
    CString key;
    key.Format(L"%d", expected.key);
    _SkinItemInfo item = {};
    ParseSkinItem(ini.GetString(expected.section, key, L""), item);
    return CRect(item.left, item.top, item.right, item.bottom);
}

// Ends message boxes titled "Error" as they come, each once, until count have gone or the time is up.
class ErrorBoxEnder
{
public:
    explicit ErrorBoxEnder(int count)
        : m_thread([this, count] {
              HWND last = nullptr;
              const DWORD start = GetTickCount();
              while (m_ended < count && GetTickCount() - start < 20000) {
                  HWND box = FindWindowW(L"#32770", L"Error");
                  if (box && box != last && IsWindowVisible(box)) {
                      last = box;
                      PostMessageW(box, WM_COMMAND, IDOK, 0);
                      ++m_ended;
                  }
                  Sleep(10);
              }
          })
    {}
    ~ErrorBoxEnder()
    {
        if (m_thread.joinable())
            m_thread.join();
    }
    int Ended()
    {
        m_thread.join();
        return m_ended;
    }

private:
    std::atomic<int> m_ended{0};
    std::thread m_thread;
};

class LayoutTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = wintest::CreateMessageWindow(L"LayoutTestHost", DefWindowProcW, L"host");
        g_hookHost = m_host;
        g_pageSizes.clear();
        m_hook = SetWindowsHookExW(WH_CALLWNDPROC, SizeHook, nullptr, GetCurrentThreadId());
    }
    void TearDown() override
    {
        UnhookWindowsHookEx(m_hook);
        UnIntialPageInfo();
        DestroyWindow(m_host);
    }
    // The page's first size: the layout's, before the start-up fits the page to the host.
    CSize LayoutSize() const { return g_pageSizes.empty() ? CSize(-1, -1) : g_pageSizes[0]; }
    // A page of its own on a module folder of the test's choice.
    void CreatePage(CDTCfgDlg& page, const std::wstring& module)
    {
        AfxGdiplusStartup();
        SetModuleFolder(module.c_str());
        CWnd host;
        host.Attach(m_host);
        page.Create(IDD_SETTING_PAGE, &host);
        host.Detach();
    }
    void DestroyPage(CDTCfgDlg& page)
    {
        page.DestroyWindow();
        AfxGdiplusShutdown();
    }

    // A module folder whose skin is the art's skin_main.ini with its pictures alone.
    static bool MakeMainOnlyModule(const std::wstring& module)
    {
        const std::wstring skins = module + L"skins\\";
        CreateDirectoryW(module.c_str(), nullptr);
        CreateDirectoryW(skins.c_str(), nullptr);
        for (LPCWSTR file : {L"skin_main.ini", L"page_mask.bmp", L"page_main.png", L"page_down.png", L"page_over.png",
                             L"page_disabled.png", L"ColorBtn_Mask.bmp"}) {
            if (!CopyFileW((ArtSkins() + file).c_str(), (skins + file).c_str(), FALSE))
                return false;
        }
        return true;
    }

    CTestStore m_store{L"layout", IgnoreOpen};
    HWND m_host = nullptr;
    HHOOK m_hook = nullptr;
};

TEST_F(LayoutTest, GeneratedArtMakesTheControlsInOrderAtTheirRectangles)
{
    InitialPageInfo(m_host);
    CDTCfgDlg* page = CurrentPage();
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(LayoutSize(), CSize(1000, 650));
    const std::vector<HWND> children = Children(page->m_hWnd);
    const std::vector<Expected> order = CreationOrder(*page);
    ASSERT_EQ(order.size(), 91u);
    ASSERT_EQ(children.size(), order.size());
    for (size_t index = 0; index < order.size(); ++index) {
        const Expected& expected = order[index];
        SCOPED_TRACE(::testing::Message()
                     << index << ": " << expected.file << " [" << expected.section << "] " << expected.key);
        EXPECT_EQ(children[index], expected.window->m_hWnd);
        EXPECT_EQ(GetDlgCtrlID(children[index]), expected.id);
        const CRect rect = SkinRect(ArtSkins(), expected);
        EXPECT_FALSE(rect.IsRectEmpty());
        EXPECT_EQ(ChildRect(page->m_hWnd, children[index]), rect);
    }
    // The start-up's audio view shows the rows of the page and of the audio view, but the preset name edit.
    for (int row = 0; row < LAYOUT_ROW_COUNT; ++row) {
        SCOPED_TRACE(row);
        const int view = kLayoutRows[row].view;
        EXPECT_EQ(Shown(children[row]),
                  (view == 0 || view == VIEW_AUDIO) && children[row] != page->m_presetNameEdit.m_hWnd);
    }
    EXPECT_FALSE(Shown(page->m_presetNameEdit.m_hWnd));
    EXPECT_TRUE(Shown(page->m_sliders[0].m_hWnd));
    EXPECT_FALSE(Shown(page->m_markers[0].m_hWnd));
    EXPECT_FALSE(Shown(page->m_buttons[BTN_KEY_DROP].m_hWnd));
    EXPECT_TRUE(page->m_buttons[BTN_LIGHTING_MODE_1].m_on);
    EXPECT_EQ(page->m_buttons[BTN_WEB_SITE].m_buttonIndex, 251);
    EXPECT_EQ(page->m_buttons[BTN_PROFILE_MANAGER].m_buttonIndex, 250);
    EXPECT_EQ(page->m_buttons[BTN_KEY_DROP].m_dropMode, 1);
    EXPECT_EQ(page->m_keySlotRects[KEY_SLOT_DROP], ChildRect(page->m_hWnd, page->m_buttons[BTN_KEY_DROP].m_hWnd));
    EXPECT_EQ(page->m_sliders[0].GetRangeMax(), 40);
    EXPECT_EQ(page->m_sliders[10].GetRangeMax(), 100);
    // The sliders show the working profile.
    EXPECT_EQ(page->m_sliders[2].GetPos(), g_SettingBlock.profile.EqSlider[2]);

    // The lighting view shows the markers and hides the sliders.
    page->ShowPage(VIEW_LIGHTING);
    EXPECT_TRUE(Shown(page->m_markers[3].m_hWnd));
    EXPECT_FALSE(Shown(page->m_sliders[0].m_hWnd));
}

TEST_F(LayoutTest, OnlySkinMainStillMakesEveryWindowTheOthersWithoutArea)
{
    const std::wstring module = m_store.Folder() + L"module\\";
    ASSERT_TRUE(MakeMainOnlyModule(module));
    CDTCfgDlg page;
    CreatePage(page, module);
    ASSERT_NE(page.m_hWnd, nullptr);
    const std::vector<HWND> children = Children(page.m_hWnd);
    const std::vector<Expected> order = CreationOrder(page);
    ASSERT_EQ(children.size(), order.size());
    for (size_t index = 0; index < order.size(); ++index) {
        SCOPED_TRACE(index);
        EXPECT_EQ(children[index], order[index].window->m_hWnd);
        const bool frame = wcscmp(order[index].file, L"skin_main.ini") == 0;
        EXPECT_EQ(ChildRect(page.m_hWnd, children[index]).IsRectEmpty(), !frame);
    }
    EXPECT_EQ(LayoutSize(), CSize(1000, 650));
    EXPECT_NE(page.m_buttons[BTN_OK].m_normal, nullptr);
    EXPECT_EQ(page.m_buttons[BTN_SURROUND_ON].m_normal, nullptr);
    DestroyPage(page);
}

// The background fills the client rectangle whatever resolution its file gives: drawn at a point, GDI+
// would scale a 48 dpi picture to twice its size.
TEST_F(LayoutTest, BackgroundIsDrawnIntoTheClientRectangle)
{
    const std::wstring module = m_store.Folder() + L"module\\";
    const std::wstring skins = module + L"skins\\";
    ASSERT_TRUE(MakeMainOnlyModule(module));
    // The audio view's background, the view the page starts on.
    ASSERT_TRUE(
        WritePrivateProfileStringW(L"Screen", L"Main", L"audio_test.png", (skins + L"skin_steeings.ini").c_str()));
    const Gdiplus::Color left(255, 200, 30, 30), right(255, 30, 30, 200);
    AfxGdiplusStartup();
    {
        Gdiplus::Bitmap picture(1000, 650, PixelFormat24bppRGB);
        Gdiplus::Graphics graphics(&picture);
        Gdiplus::SolidBrush leftBrush(left), rightBrush(right);
        graphics.FillRectangle(&leftBrush, 0, 0, 500, 650);
        graphics.FillRectangle(&rightBrush, 500, 0, 500, 650);
        picture.SetResolution(48, 48);
        CLSID png;
        ASSERT_TRUE(wintest::FindPngEncoder(&png));
        ASSERT_EQ(picture.Save((skins + L"audio_test.png").c_str(), &png, nullptr), Gdiplus::Ok);
    }
    SetWindowPos(m_host, HWND_TOPMOST, 0, 0, 1000, 650, SWP_SHOWWINDOW | SWP_NOACTIVATE);
    CDTCfgDlg page;
    CreatePage(page, module);
    ASSERT_NE(page.m_hWnd, nullptr);
    page.ShowWindow(SW_SHOW);
    page.UpdateWindow();
    // Points of the page itself (no control there), one in each half.
    HDC dc = GetDC(page.m_hWnd);
    int checked[2] = {};
    for (int y = 330; y < 640; y += 10) {
        for (int x = 20; x < 980; x += 20) {
            const POINT point = {x, y};
            POINT onScreen = point;
            ClientToScreen(page.m_hWnd, &onScreen);
            if (WindowFromPoint(onScreen) != page.m_hWnd || (x > 480 && x < 520))
                continue;
            const Gdiplus::Color& expected = x < 500 ? left : right;
            SCOPED_TRACE(testing::Message() << x << ", " << y);
            EXPECT_EQ(GetPixel(dc, x, y), RGB(expected.GetR(), expected.GetG(), expected.GetB()));
            ++checked[x < 500 ? 0 : 1];
        }
    }
    ReleaseDC(page.m_hWnd, dc);
    EXPECT_GT(checked[0], 0);
    EXPECT_GT(checked[1], 0);
    DestroyPage(page);
}

TEST_F(LayoutTest, PathsThatDoNotFitAreMissingPictures)
{
    // The art's own folder, spelt so long that no skin path fits in MAX_PATH while the folder itself still
    // does: a loader that took the paths would find every picture.
    std::wstring module = wintest::ProgramFolder();
    while (module.size() + wcslen(L"skins\\page_mask.bmp") < MAX_PATH)
        module += L"x\\..\\";
    ASSERT_LT(module.size(), size_t(MAX_PATH));
    CDTCfgDlg page;
    {
        ErrorBoxEnder ender(COLOUR_FIELD_COUNT);
        CreatePage(page, module);
        EXPECT_EQ(ender.Ended(), COLOUR_FIELD_COUNT);
    }
    ASSERT_NE(page.m_hWnd, nullptr);
    EXPECT_EQ(Children(page.m_hWnd).size(), 91u);
    EXPECT_EQ(LayoutSize(), CSize(0, 0));
    EXPECT_EQ(page.m_buttons[BTN_OK].m_normal, nullptr);
    DestroyPage(page);
}

}  // namespace
