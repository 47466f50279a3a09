// The mouse function window and the scroll bar finder on windows of the classes they know: the rectangle
// tests, the searches, the scroll steps each kind makes, the synthetic input seen by a low-level hook, and
// sends that time out on a hung window.
#include "pelkohid_win8/FindScrollBar.h"
#include "pelkohid_win8/MouseFunction.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

TEST(ScrollBarRectangles, AcceptBarsByShapeAndReference)
{
    struct Row
    {
        const char* name;
        RECT bar;
        LONG x, y;
        BOOL horizontal, vertical;
    } rows[] = {
        {"reference x left of the right edge", {100, 0, 300, 16}, 299, 8, TRUE, FALSE},
        {"reference x left of the left edge too", {100, 0, 300, 16}, 20, 8, TRUE, FALSE},
        {"reference x on the right edge", {100, 0, 300, 16}, 300, 8, FALSE, FALSE},
        {"a square bar is neither", {0, 0, 16, 16}, 5, 5, FALSE, FALSE},
        {"vertical, y strictly inside", {0, 50, 16, 250}, 500, 51, FALSE, TRUE},
        {"vertical, y on the top edge", {0, 50, 16, 250}, 0, 50, FALSE, FALSE},
        {"vertical, y on the bottom edge", {0, 50, 16, 250}, 0, 250, FALSE, FALSE},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(IsHorizontalBarFor(r.bar, r.x), r.horizontal);
        EXPECT_EQ(IsVerticalBarFor(r.bar, r.y), r.vertical);
    }
    const RECT view = {100, 100, 400, 300};
    EXPECT_TRUE(IsBesideReference({75, 300, 425, 316}, view));
    EXPECT_FALSE(IsBesideReference({74, 300, 300, 316}, view));
    EXPECT_FALSE(IsBesideReference({100, 300, 426, 316}, view));
}

TEST(AbsoluteInputCoordinate, MapsBackToTheSamePixel)
{
    for (int side : {800, 1024, 1600, 1920}) {
        for (int pixel = 0; pixel < side; ++pixel) {
            const LONG coordinate = AbsoluteInputCoordinate(pixel, side);
            ASSERT_LE(coordinate, 65535);
            ASSERT_EQ((static_cast<long long>(coordinate) * side) >> 16, pixel) << side;
        }
    }
}

// What the test windows received: scroll messages and keys.
struct Received
{
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
std::vector<Received> g_received;

LRESULT CALLBACK RecordingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_HSCROLL || message == WM_KEYDOWN || message == WM_KEYUP || message == WM_LBUTTONDOWN)
        g_received.push_back({window, message, wParam, lParam});
    if (message == WM_HSCROLL || message == WM_NCHITTEST)
        return message == WM_NCHITTEST ? HTCLIENT : 0;
    return ::DefWindowProcW(window, message, wParam, lParam);
}

// Windows of named classes (registered here, local to the test program) at screen positions, topmost and
// visible so the cursor finds them; destroyed with the object.
class Windows
{
public:
    ~Windows()
    {
        for (auto it = m_made.rbegin(); it != m_made.rend(); ++it)
            ::DestroyWindow(*it);
        wintest::DrainMessages();
    }
    HWND Make(LPCWSTR className, DWORD style, RECT rect, HWND parent = nullptr)
    {
        WNDCLASSW wc = {};
        if (!::GetClassInfoW(::GetModuleHandleW(nullptr), className, &wc)) {
            wc.lpfnWndProc = RecordingProc;
            wc.hInstance = ::GetModuleHandleW(nullptr);
            wc.lpszClassName = className;
            wc.hbrBackground = static_cast<HBRUSH>(::GetStockObject(GRAY_BRUSH));
            ::RegisterClassW(&wc);
        }
        return Add(className, style, rect, parent);
    }
    // A window of a system class (a scroll bar control).
    HWND Add(LPCWSTR className, DWORD style, RECT rect, HWND parent = nullptr)
    {
        style |= WS_VISIBLE | (parent ? WS_CHILD : WS_POPUP);
        HWND made = ::CreateWindowExW(parent ? 0 : WS_EX_TOPMOST, className, L"", style, rect.left, rect.top,
                                      rect.right - rect.left, rect.bottom - rect.top, parent, nullptr,
                                      ::GetModuleHandleW(nullptr), nullptr);
        EXPECT_NE(made, nullptr) << "class";
        m_made.push_back(made);
        return made;
    }

private:
    std::vector<HWND> m_made;
};

std::vector<Received> TakeReceived()
{
    wintest::DrainMessages();
    std::vector<Received> taken;
    taken.swap(g_received);
    return taken;
}

TEST(FindScrollBar, TheDesktopAndItsIconViewHaveNoBar)
{
    Windows w;
    HWND progman = w.Make(L"Progman", 0, {0, 0, 300, 200});
    HWND shell = w.Make(L"SHELLDLL_DefView", WS_HSCROLL | WS_VSCROLL, {0, 0, 300, 200}, progman);
    HWND icons = w.Make(L"SysListView32", WS_HSCROLL | WS_VSCROLL, {0, 0, 300, 200}, shell);
    CFindScrollBar finder;
    finder.SetPoint(50, 50);
    EXPECT_TRUE(finder.IsOnDesktop(icons));
    EXPECT_FALSE(finder.IsOnDesktop(progman));
    EXPECT_FALSE(finder.IsUsableWindow(icons));
    EXPECT_TRUE(finder.IsUsableWindow(shell));
    for (HWND window : {icons, ::GetDesktopWindow(), static_cast<HWND>(nullptr)}) {
        EXPECT_EQ(finder.FindHorizontalScrollBar(window), nullptr);
        EXPECT_EQ(finder.FindVerticalScrollBar(window), nullptr);
    }
    CMouseFunction mouse;
    EXPECT_TRUE(mouse.IsOnDesktop(icons));
    EXPECT_FALSE(mouse.IsOnDesktop(progman));
}

TEST(FindScrollBar, OwnBarsAndBarControlsBesideTheWindow)
{
    Windows w;
    HWND both = w.Make(L"KtPlainView", WS_HSCROLL | WS_VSCROLL, {0, 0, 200, 100});
    HWND browser = w.Make(L"Internet Explorer_Server", 0, {0, 100, 200, 200});
    CFindScrollBar finder;
    finder.SetPoint(50, 50);
    for (int mode : {1, 2}) {
        EXPECT_TRUE(finder.HasScrollBar(both, mode));
        EXPECT_TRUE(finder.HasScrollBar(browser, mode));
    }
    EXPECT_EQ(finder.FindHorizontalScrollBar(both), both);
    EXPECT_EQ(finder.FindVerticalScrollBar(both), both);

    // A view with no bar of its own and, beside it, a horizontal bar control from x 100 to 300.
    HWND frame = w.Make(L"KtFrame", 0, {400, 0, 800, 300});
    HWND view = w.Make(L"_WwG", 0, {0, 0, 400, 200}, frame);
    HWND bar = w.Add(L"ScrollBar", SBS_HORZ, {100, 200, 300, 216}, frame);
    finder.SetPoint(400 + 50, 50);  // left of the bar's left edge: accepted
    EXPECT_EQ(finder.FindHorizontalScrollBar(view), bar);
    finder.SetPoint(400 + 299, 50);
    EXPECT_EQ(finder.FindSiblingScrollBar(view, 1), bar);
    finder.SetPoint(400 + 350, 50);  // right of its right edge: refused
    EXPECT_EQ(finder.FindHorizontalScrollBar(view), nullptr);
    EXPECT_EQ(finder.FindChildScrollBar(frame, 1), nullptr);
    finder.SetPoint(400 + 50, 50);
    EXPECT_EQ(finder.FindChildScrollBar(frame, 1), bar);
}

TEST(FindScrollBar, ADocumentViewTakesTheBarBesideItAmongItsParentsChildren)
{
    Windows w;
    HWND parent = w.Make(L"KtFrame", 0, {0, 0, 600, 400});
    HWND pane = w.Make(L"paneClassDC", 0, {100, 0, 500, 300}, parent);
    // The bars are inside containers, so only the enumeration of the parent's children reaches them.
    HWND farBox = w.Make(L"KtBox", 0, {0, 300, 600, 320}, parent);
    w.Add(L"ScrollBar", SBS_HORZ, {0, 0, 600, 16}, farBox);  // 100 pixels left of the pane: too far
    HWND nearBox = w.Make(L"KtBox", 0, {80, 320, 520, 340}, parent);
    HWND bar = w.Add(L"ScrollBar", SBS_HORZ, {0, 0, 440, 16}, nearBox);
    CFindScrollBar finder;
    finder.SetPoint(200, 100);
    EXPECT_EQ(finder.FindHorizontalScrollBar(pane), bar);
    EXPECT_EQ(g_hFoundScrollBar, bar);
    EXPECT_EQ(CRect(g_rcReference), CRect(100, 0, 500, 300));
    // A view of another class gets no enumeration.
    HWND other = w.Make(L"KtOtherView", 0, {100, 0, 500, 300}, parent);
    ::SetWindowPos(other, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    EXPECT_EQ(finder.FindHorizontalScrollBar(other), nullptr);
}

// The cursor over the window's centre.
void PointAt(HWND window)
{
    RECT rect = {};
    ::GetWindowRect(window, &rect);
    ::SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
}

TEST(ScrollHorizontal, StepsOnAPlainWindowAndTheDesktop)
{
    Windows w;
    HWND plain = w.Make(L"KtPlainView", WS_HSCROLL, {100, 100, 400, 300});
    CMouseFunction mouse;
    PointAt(plain);
    TakeReceived();
    mouse.ScrollHorizontal(3);
    std::vector<Received> got = TakeReceived();
    ASSERT_EQ(got.size(), 3u);
    for (const Received& r : got) {
        EXPECT_EQ(r.window, plain);
        EXPECT_EQ(r.message, static_cast<UINT>(WM_HSCROLL));
        EXPECT_EQ(r.wParam, static_cast<WPARAM>(SB_LINELEFT));
        EXPECT_EQ(r.lParam, 0);
    }
    mouse.ScrollHorizontal(-2);
    got = TakeReceived();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].wParam, static_cast<WPARAM>(SB_LINERIGHT));
    mouse.ScrollHorizontal(0);
    EXPECT_TRUE(TakeReceived().empty());

    // The same window as the desktop's icon view: nothing.
    HWND progman = w.Make(L"Progman", 0, {500, 100, 800, 300});
    HWND icons = w.Make(L"SysListView32", WS_HSCROLL, {0, 0, 300, 200}, progman);
    PointAt(icons);
    mouse.ScrollHorizontal(3);
    EXPECT_TRUE(TakeReceived().empty());
}

TEST(ScrollHorizontal, DocumentKindsScrollTheBarsParentAndBrowsersGetArrowKeys)
{
    Windows w;
    HWND frame = w.Make(L"KtFrame", 0, {100, 100, 500, 400});
    HWND document = w.Make(L"_WwG", WS_HSCROLL, {0, 0, 400, 300}, frame);
    CMouseFunction mouse;
    PointAt(document);
    TakeReceived();
    mouse.ScrollHorizontal(2);
    std::vector<Received> got = TakeReceived();
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0].window, frame);
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(SB_LINELEFT));
    EXPECT_EQ(got[0].lParam, reinterpret_cast<LPARAM>(document));
    mouse.ScrollHorizontal(-1);
    got = TakeReceived();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, static_cast<WPARAM>(SB_LINERIGHT));

    // Without a bar of its own or near it, nothing is sent.
    HWND bare = w.Make(L"_WwG", 0, {600, 100, 900, 300});
    PointAt(bare);
    mouse.ScrollHorizontal(2);
    EXPECT_TRUE(TakeReceived().empty());

    // A browser's content window: its parent is the bar, which gets the arrow keys.
    HWND outer = w.Make(L"KtBrowserFrame", 0, {100, 500, 500, 800});
    HWND content = w.Make(L"MozillaWindowClass", 0, {0, 0, 400, 300}, outer);
    PointAt(content);
    mouse.ScrollHorizontal(1);
    mouse.ScrollHorizontal(-1);
    got = TakeReceived();
    ASSERT_EQ(got.size(), 4u);
    const Received expected[] = {{outer, WM_KEYDOWN, VK_LEFT, 0x014B0001},
                                 {outer, WM_KEYUP, VK_LEFT, static_cast<LPARAM>(0xC14B0001)},
                                 {outer, WM_KEYDOWN, VK_RIGHT, 0x014D0001},
                                 {outer, WM_KEYUP, VK_RIGHT, static_cast<LPARAM>(0xC14D0001)}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].window, expected[i].window);
        EXPECT_EQ(got[i].message, expected[i].message);
        EXPECT_EQ(got[i].wParam, expected[i].wParam);
        EXPECT_EQ(static_cast<DWORD>(got[i].lParam), static_cast<DWORD>(expected[i].lParam));
    }
}

// What a low-level mouse hook saw; each event is swallowed so nothing under the cursor acts on it.
struct Seen
{
    WPARAM message;
    DWORD data;
    POINT point;
    ULONG_PTR extra;
    BOOL injected;
};
std::vector<Seen> g_seen;
LRESULT CALLBACK MouseHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HC_ACTION) {
        const auto* event = reinterpret_cast<const MSLLHOOKSTRUCT*>(lParam);
        g_seen.push_back(
            {wParam, event->mouseData, event->pt, event->dwExtraInfo, (event->flags & LLMHF_INJECTED) != 0});
        if (wParam != WM_MOUSEMOVE)
            return 1;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

class MouseHookTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_seen.clear();
        m_hook = ::SetWindowsHookExW(WH_MOUSE_LL, MouseHook, ::GetModuleHandleW(nullptr), 0);
        ASSERT_NE(m_hook, nullptr);
    }
    void TearDown() override { ::UnhookWindowsHookEx(m_hook); }
    // The button and wheel events seen once count of them arrived.
    std::vector<Seen> WaitForEvents(size_t count)
    {
        std::vector<Seen> events;
        wintest::WaitFor(
            [&] {
                events.clear();
                for (const Seen& s : g_seen)
                    if (s.message != WM_MOUSEMOVE)
                        events.push_back(s);
                return events.size() >= count;
            },
            5000);
        return events;
    }
    HHOOK m_hook = nullptr;
};

TEST_F(MouseHookTest, TheEightOperationsMakeTheirEventsWithTheMessagesExtraInformation)
{
    Windows w;
    HWND target = w.Make(L"KtPlainView", 0, {100, 100, 300, 300});
    PointAt(target);
    ::SetMessageExtraInfo(0x5EED);
    CMouseFunction mouse;
    mouse.ClickLeft();
    mouse.ClickRight();
    mouse.DoubleClickLeft();
    mouse.ClickMiddle();
    mouse.ClickXButton2();
    mouse.ClickXButton1();
    mouse.WheelUp();
    mouse.WheelDown();
    struct Expected
    {
        WPARAM message;
        SHORT high;  // the high word of mouseData
    } expected[] = {
        {WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}, {WM_RBUTTONDOWN, 0},  {WM_RBUTTONUP, 0},
        {WM_LBUTTONDOWN, 0}, {WM_LBUTTONUP, 0}, {WM_LBUTTONDOWN, 0},  {WM_LBUTTONUP, 0},
        {WM_MBUTTONDOWN, 0}, {WM_MBUTTONUP, 0}, {WM_XBUTTONDOWN, 2},  {WM_XBUTTONUP, 2},
        {WM_XBUTTONDOWN, 1}, {WM_XBUTTONUP, 1}, {WM_MOUSEWHEEL, 120}, {WM_MOUSEWHEEL, -120},
    };
    const std::vector<Seen> events = WaitForEvents(ARRAYSIZE(expected));
    ASSERT_EQ(events.size(), ARRAYSIZE(expected));
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].message, expected[i].message);
        EXPECT_EQ(static_cast<SHORT>(HIWORD(events[i].data)), expected[i].high);
        EXPECT_EQ(events[i].extra, 0x5EEDu);
        EXPECT_TRUE(events[i].injected);
    }
}

TEST_F(MouseHookTest, ASpreadsheetStepClicksInsideTheBarsArrowAndPutsTheCursorBack)
{
    Windows w;
    HWND sheet = w.Make(L"EXCEL7", 0, {100, 100, 500, 400});
    HWND bar = w.Add(L"ScrollBar", SBS_HORZ, {20, 270, 380, 290}, sheet);  // screen 120..480, 370..390
    PointAt(sheet);
    POINT before = {};
    ::GetCursorPos(&before);
    CMouseFunction mouse;
    mouse.ScrollHorizontal(1);
    mouse.ScrollHorizontal(-1);
    const std::vector<Seen> events = WaitForEvents(4);
    ASSERT_EQ(events.size(), 4u);
    const BOOL swapped = ::GetSystemMetrics(SM_SWAPBUTTON);
    const POINT at[] = {{125, 375}, {125, 375}, {475, 375}, {475, 375}};
    for (size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(events[i].message,
                  static_cast<WPARAM>(i % 2 == 0 ? (swapped ? WM_RBUTTONDOWN : WM_LBUTTONDOWN)
                                                 : (swapped ? WM_RBUTTONUP : WM_LBUTTONUP)));
        EXPECT_EQ(events[i].point.x, at[i].x);
        EXPECT_EQ(events[i].point.y, at[i].y);
    }
    POINT after = {};
    EXPECT_TRUE(wintest::WaitFor(
        [&] {
            ::GetCursorPos(&after);
            return after.x == before.x && after.y == before.y;
        },
        2000))
        << after.x << "," << after.y;
    (void)bar;
}

// A right step on a plain window of another program sent WM_HSCROLL without a time-out: a hung window
// hung the caller.
TEST(ScrollHorizontal, ARightStepOnAHungWindowReturns)
{
    HANDLE release = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE ready = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND hung = nullptr;
    std::thread owner([&] {
        Windows w;
        hung = w.Make(L"KtPlainView", WS_HSCROLL, {100, 100, 400, 300});
        wintest::DrainMessages();
        ::SetEvent(ready);
        ::WaitForSingleObject(release, INFINITE);  // pumps nothing meanwhile
    });
    ASSERT_EQ(::WaitForSingleObject(ready, 5000), WAIT_OBJECT_0);
    PointAt(hung);
    HANDLE done = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    std::thread caller([&] {
        CMouseFunction mouse;
        mouse.ScrollHorizontal(-1);
        ::SetEvent(done);
    });
    const DWORD waited = ::WaitForSingleObject(done, 5000);
    ::SetEvent(release);
    caller.join();
    owner.join();
    EXPECT_EQ(waited, WAIT_OBJECT_0);
    ::CloseHandle(done);
    ::CloseHandle(ready);
    ::CloseHandle(release);
}

}  // namespace
