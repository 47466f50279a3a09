// The update bar control and the update progress window: fill and drag arithmetic, painting, the mouse and
// the capture, the skin from the program folder, the window's shape and its keys.
#include "pelkohid_win8/DMarker.h"
#include "pelkohid_win8/PictureRoutines.h"
#include "pelkohid_win8/ProgressDlg.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/resource.h"
#include "pelkohid_win8/tests/UiTestKit.h"
#include "tools/wintest/ObjectCount.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <thread>

namespace {

TEST(MarkerGeometry, FillWidthAndDragPositionIn64Bits)
{
    struct Fill
    {
        int width, min, max, pos, filled;
    } fills[] = {
        {200, 0, 100, 50, 100},
        {200, 0, 100, 100, 200},
        {200, 0, 100, 0, 0},
        {200, 5, 5, 5, 0},                     // empty range: no fill
        {2000, 0, INT_MAX, INT_MAX / 2, 999},  // width x (pos - min) is beyond 32 bits
        {1000, INT_MIN, INT_MAX, 0, 500},      // max - min is beyond 32 bits
    };
    for (const Fill& f : fills) {
        SCOPED_TRACE(testing::Message() << f.width << " " << f.min << ".." << f.max << " at " << f.pos);
        EXPECT_EQ(MarkerFillWidth(f.width, f.min, f.max, f.pos), f.filled);
    }
    struct Drag
    {
        int x, left, width, min, max, current, pos;
    } drags[] = {
        {10 + 199, 10, 200, 0, 100, 7, 99},
        {10 + 100, 10, 200, 0, 100, 7, 50},
        {3, 10, 200, 0, 100, 7, 0},           // left of the bar counts as its left edge
        {10 + 400, 10, 200, 0, 100, 7, 100},  // clamped to max
        {50, 10, 0, 0, 100, 7, 7},            // zero width keeps the position
        {10 + 150, 10, 200, -50, 50, 0, 25},
        {2000, 0, 4000, 0, INT_MAX, 0, INT_MAX / 2},  // (x - left) x range is beyond 32 bits
        {500, 0, 1000, INT_MIN, INT_MAX, 0, -1},
    };
    for (const Drag& d : drags) {
        SCOPED_TRACE(testing::Message() << "x " << d.x << " on " << d.left << "+" << d.width << " " << d.min << ".."
                                        << d.max);
        EXPECT_EQ(MarkerDragPos(d.x, d.left, d.width, d.min, d.max, d.current), d.pos);
    }
}

const COLORREF kRail = RGB(0, 0, 200);
const COLORREF kFill = RGB(220, 0, 0);

COLORREF WindowPixel(HWND wnd, int x, int y)
{
    ::RedrawWindow(wnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    HDC dc = ::GetDC(wnd);
    const COLORREF c = ::GetPixel(dc, x, y);
    ::ReleaseDC(wnd, dc);
    return c;
}

// A visible host with a 200 x 20 marker at (10, 10), blue rail and red fill, range 0..100.
class MarkerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_host.CreateEx(0, nullptr, L"marker host", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 300, 60,
                                    nullptr, nullptr));
        ASSERT_TRUE(m_marker.Create(CRect(10, 10, 210, 30), &m_host, 5, L""));
        m_rail.Attach(uitest::MakeBitmap(200, 20, [](int, int) { return kRail; }));
        m_fill.Attach(uitest::MakeBitmap(200, 20, [](int, int) { return kFill; }));
        m_marker.SetBitmaps(0, 0, 200, 20, m_rail, m_fill);
        m_marker.SetRange(0, 100);
    }
    void TearDown() override
    {
        m_marker.DestroyWindow();
        m_host.DestroyWindow();
    }
    void Send(UINT message, int x, int y = 5)
    {
        ::SendMessageW(m_marker, message, message == WM_LBUTTONDOWN ? MK_LBUTTON : 0, MAKELPARAM(x, y));
    }

    CWnd m_host;
    CDMarker m_marker;
    CBitmap m_rail, m_fill;
};

TEST_F(MarkerTest, PaintsTheFillOverTheRailUpToThePosition)
{
    m_marker.SetPos(50);
    EXPECT_EQ(WindowPixel(m_marker, 99, 10), kFill);
    EXPECT_EQ(WindowPixel(m_marker, 100, 10), kRail);
    m_marker.SetPos(150);  // out of range becomes min, not max
    EXPECT_EQ(m_marker.GetPos(), 0);
    EXPECT_EQ(WindowPixel(m_marker, 0, 10), kRail);
    m_marker.SetPos(100);
    EXPECT_EQ(WindowPixel(m_marker, 199, 10), kFill);
}

TEST_F(MarkerTest, ItsBitmapsAndPaintingLeaveNoObjectBehind)
{
    wintest::CObjectCount count;
    ASSERT_TRUE(wintest::CObjectCount::HookModule(::GetModuleHandleW(nullptr)));
    m_marker.SetBitmaps(0, 0, 200, 20, m_rail, m_fill);
    m_marker.SetPos(10);
    const wintest::ObjectCounts once = count.Live();
    for (int i = 0; i < 5; ++i) {
        m_marker.SetBitmaps(0, 0, 200, 20, m_rail, m_fill);
        m_marker.SetPos(20 + i);
        WindowPixel(m_marker, 0, 0);
    }
    EXPECT_TRUE(wintest::NoGrowth(once, count.Live()));
}

TEST_F(MarkerTest, AReleaseSetsThePositionWithOrWithoutDrag)
{
    m_marker.SetDragEnabled(FALSE);
    Send(WM_LBUTTONDOWN, 20);
    EXPECT_NE(::GetCapture(), m_marker.m_hWnd);
    Send(WM_MOUSEMOVE, 150);
    EXPECT_EQ(m_marker.GetPos(), 0);
    Send(WM_LBUTTONUP, 199);
    EXPECT_EQ(m_marker.GetPos(), 99);
    Send(WM_LBUTTONUP, -5);
    EXPECT_EQ(m_marker.GetPos(), 0);

    m_marker.SetDragEnabled(TRUE);
    Send(WM_LBUTTONDOWN, 20);
    EXPECT_EQ(::GetCapture(), m_marker.m_hWnd);
    Send(WM_MOUSEMOVE, 150);
    EXPECT_EQ(m_marker.GetPos(), 75);
    Send(WM_LBUTTONUP, 100);
    EXPECT_EQ(m_marker.GetPos(), 50);
    EXPECT_FALSE(m_marker.IsDragging());
    EXPECT_EQ(::GetCapture(), nullptr);
}

// A capture change released the capture unconditionally, so it took the capture from the window that had
// just taken it.
TEST_F(MarkerTest, ACaptureTakenAwayStaysWithItsNewHolder)
{
    CWnd other;
    ASSERT_TRUE(other.CreateEx(0, nullptr, L"capture taker", WS_POPUP, 0, 100, 10, 10, nullptr, nullptr));
    Send(WM_LBUTTONDOWN, 20);
    ASSERT_EQ(::GetCapture(), m_marker.m_hWnd);
    ::SetCapture(other);
    EXPECT_EQ(::GetCapture(), other.m_hWnd);
    EXPECT_TRUE(m_marker.IsDragging());  // dragging lasts until a button-up or a focus loss
    Send(WM_MOUSEMOVE, 40);
    EXPECT_EQ(m_marker.GetPos(), 20);
    ::SendMessageW(m_marker, WM_KILLFOCUS, 0, 0);
    EXPECT_FALSE(m_marker.IsDragging());
    ::ReleaseCapture();
    other.DestroyWindow();
}

// The skin files as the installed device folder holds them, under a program folder of the test's own.
class ProgressDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_program = wintest::MakeTempFolder(L"prg");
        ::CreateDirectoryW((m_program + L"skins").c_str(), nullptr);
        wcscpy_s(g_szProgramFolder, m_program.c_str());
    }
    void TearDown() override { wintest::RemoveTree(m_program); }
    void InstallSkin()
    {
        for (LPCWSTR name : {L"updatebar_Mask.BMP", L"updatebar_n.jpg", L"updatebar_o.jpg", L"string_Nimbrel.ini"})
            ASSERT_TRUE(::CopyFileW((std::wstring(PELKOHID_ART_SKINS) + name).c_str(),
                                    (m_program + L"skins\\" + name).c_str(), FALSE))
                << "no art " << PELKOHID_ART_SKINS;
    }
    std::wstring m_program;
};

std::wstring TextOf(HWND wnd)
{
    WCHAR text[256] = {};
    ::GetWindowTextW(wnd, text, 256);
    return text;
}

TEST_F(ProgressDlgTest, TakesItsShapeBarAndCaptionFromTheSkin)
{
    InstallSkin();
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_PROGRESS));
    EXPECT_EQ(TextOf(dlg), L"TAMB_PROCESSBAR");
    ASSERT_EQ(dlg.GetBarWidth(), 420);
    ASSERT_EQ(dlg.GetBarHeight(), 40);
    CRect window;
    dlg.GetWindowRect(&window);
    EXPECT_GE(window.Width(), dlg.GetBarWidth());
    EXPECT_GE(window.Height(), dlg.GetBarHeight());

    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(::GetWindowRgn(dlg, shape), ERROR);
    EXPECT_FALSE(::PtInRegion(shape, 0, 0));  // the rounded corner
    EXPECT_FALSE(::PtInRegion(shape, 419, 39));
    EXPECT_TRUE(::PtInRegion(shape, 210, 20));
    EXPECT_FALSE(::PtInRegion(shape, 210, 41));  // below the bar
    ::DeleteObject(shape);

    ::SetWindowPos(dlg, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    dlg.SetPos(150);
    EXPECT_EQ(dlg.Marker().GetPos(), 0);
    dlg.SetPos(60);
    EXPECT_EQ(dlg.Marker().GetPos(), 60);  // the range is 0..100
    const COLORREF lit = WindowPixel(dlg.Marker().m_hWnd, 40, 20), dark = WindowPixel(dlg.Marker().m_hWnd, 395, 20);
    EXPECT_GT(GetRValue(lit), 150);
    EXPECT_LT(GetRValue(dark), 80);
    dlg.DestroyWindow();
}

TEST_F(ProgressDlgTest, AMissingOrAllWhiteMaskKeepsTheWindowRectangular)
{
    {
        CProgressDlg dlg;
        ASSERT_TRUE(dlg.Create(IDD_PROGRESS));
        EXPECT_EQ(dlg.GetBarWidth(), 0);
        HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
        EXPECT_EQ(::GetWindowRgn(dlg, shape), ERROR);
        ::DeleteObject(shape);
        dlg.DestroyWindow();
    }
    InstallSkin();
    HBITMAP white = uitest::MakeBitmap(420, 40, [](int, int) { return RGB(255, 255, 255); });
    HANDLE dib = DDBToDIB(white, BI_RGB, nullptr);
    ASSERT_TRUE(WriteDIB(dib, (m_program + L"skins\\updatebar_Mask.BMP").c_str()));
    ::GlobalFree(dib);
    ::DeleteObject(white);
    CProgressDlg dlg;
    ASSERT_TRUE(dlg.Create(IDD_PROGRESS));
    EXPECT_EQ(dlg.GetBarWidth(), 420);
    HRGN shape = ::CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(::GetWindowRgn(dlg, shape), ERROR);
    ::DeleteObject(shape);
    dlg.DestroyWindow();
}

// Posts a key-down and then a command to the progress window once it is there.
INT_PTR RunWithKeyThenCommand(WPARAM key, WORD command)
{
    std::thread poster([=] {
        HWND dlg = wintest::WaitForWindow(L"TAMB_PROCESSBAR");
        if (!dlg)
            return;
        ::PostMessageW(dlg, WM_KEYDOWN, key, 1);
        ::PostMessageW(dlg, WM_COMMAND, command, 0);
    });
    CProgressDlg dlg;
    const INT_PTR result = dlg.DoModal();
    poster.join();
    return result;
}

TEST_F(ProgressDlgTest, EscAndEnterDoNotCloseIt)
{
    InstallSkin();
    EXPECT_EQ(RunWithKeyThenCommand(VK_ESCAPE, IDOK), IDOK);
    EXPECT_EQ(RunWithKeyThenCommand(VK_RETURN, IDCANCEL), IDCANCEL);
}

}  // namespace
