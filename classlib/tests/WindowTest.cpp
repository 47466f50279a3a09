// Message maps, creation, reflection and subclassing of the class library's windows, with small window fixtures.
#include "classlib/Controls.h"
#include "classlib/Dc.h"
#include "classlib/WinApp.h"
#include "classlib/tests/TestResource.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

const UINT WM_TEST_REGISTERED = RegisterWindowMessageW(L"classlib.tests.registered");

// A visible top-level window made through CreateEx with the library's default class.
class CFrame : public CWnd
{
public:
    // Painting tests need the frame on screen; the others keep it hidden.
    BOOL CreateFrame(bool visible = true)
    {
        return CreateEx(0, nullptr, L"classlib frame", WS_POPUP | (visible ? WS_VISIBLE : 0), 100, 100, 400, 300,
                        nullptr, nullptr);
    }
};

class CMapBase : public CWnd
{
public:
    std::vector<std::wstring> m_log;

protected:
    LRESULT OnBaseOnly(WPARAM, LPARAM)
    {
        m_log.push_back(L"base-only");
        return 1;
    }
    LRESULT OnShared(WPARAM, LPARAM)
    {
        m_log.push_back(L"base-shared");
        return 2;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMapBase, CWnd)
ON_MESSAGE(WM_APP + 10, OnBaseOnly)
ON_MESSAGE(WM_APP + 11, OnShared)
END_MESSAGE_MAP()

class CMapDerived : public CMapBase
{
public:
    std::vector<UINT> m_defaults;  // application messages that reached DefWindowProc

    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message >= WM_APP)
            m_defaults.push_back(message);
        return CMapBase::DefWindowProc(message, wParam, lParam);
    }

protected:
    LRESULT OnFirst(WPARAM, LPARAM)
    {
        m_log.push_back(L"first");
        return 3;
    }
    LRESULT OnSecond(WPARAM, LPARAM)
    {
        m_log.push_back(L"second");
        return 4;
    }
    LRESULT OnShared(WPARAM, LPARAM)
    {
        m_log.push_back(L"derived-shared");
        return 5;
    }
    LRESULT OnAsksDefault(WPARAM, LPARAM)
    {
        m_log.push_back(L"asks-default");
        return Default() + 100;
    }
    LRESULT OnRegistered(WPARAM wParam, LPARAM)
    {
        m_log.push_back(L"registered");
        return static_cast<LRESULT>(wParam) * 2;
    }
    LRESULT OnButtonColour(WPARAM, LPARAM)
    {
        m_log.push_back(L"button-colour");
        return 6;
    }
    HBRUSH OnCtlColor(CDC*, CWnd*, UINT kind)
    {
        m_log.push_back(L"colour-" + std::to_wstring(kind));
        return reinterpret_cast<HBRUSH>(7);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CMapDerived, CMapBase)
ON_MESSAGE(WM_APP + 12, OnFirst)
ON_MESSAGE(WM_APP + 12, OnSecond)
ON_MESSAGE(WM_APP + 11, OnShared)
ON_MESSAGE(WM_APP + 13, OnAsksDefault)
ON_REGISTERED_MESSAGE(WM_TEST_REGISTERED, OnRegistered)
ON_MESSAGE(WM_CTLCOLORBTN, OnButtonColour)
ON_WM_CTLCOLOR()
END_MESSAGE_MAP()

TEST(MessageMapTest, FirstMatchWinsAndTheRestGoesToTheVirtualDefault)
{
    CMapDerived wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, L"map", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    struct Case
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        LRESULT result;
        const wchar_t* handler;  // null: no handler runs
        bool reachesDefault;
    } cases[] = {
        {"earlier entry of one map", WM_APP + 12, 0, 3, L"first", false},
        {"derived entry over base entry", WM_APP + 11, 0, 5, L"derived-shared", false},
        {"base entry when derived has none", WM_APP + 10, 0, 1, L"base-only", false},
        {"handler asking for the default", WM_APP + 13, 0, 100, L"asks-default", true},
        {"registered message", WM_TEST_REGISTERED, 21, 42, L"registered", false},
        {"one control-colour message before the generic entry", WM_CTLCOLORBTN, 0, 6, L"button-colour", false},
        {"the generic control-colour entry", WM_CTLCOLORSTATIC, 0, 7, L"colour-6", false},
        {"no entry", WM_APP + 14, 0, 0, nullptr, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wnd.m_log.clear();
        wnd.m_defaults.clear();
        EXPECT_EQ(wnd.SendMessage(c.message, c.wParam), c.result);
        if (c.handler)
            EXPECT_EQ(wnd.m_log, std::vector<std::wstring>{c.handler});
        else
            EXPECT_TRUE(wnd.m_log.empty());
        EXPECT_EQ(wnd.m_defaults, c.reachesDefault ? std::vector<UINT>{c.message} : std::vector<UINT>{});
    }
    wnd.DestroyWindow();
    EXPECT_EQ(wnd.m_hWnd, nullptr);
}

TEST(MessageMapTest, CreateMessagesReachAWindowObject)
{
    struct CProbe : public CWnd
    {
        std::vector<UINT> seen;
        LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
        {
            if (message == WM_NCCREATE || message == WM_CREATE || message == WM_NCDESTROY)
                seen.push_back(message);
            return CWnd::WindowProc(message, wParam, lParam);
        }
    } probe;
    ASSERT_TRUE(probe.CreateEx(0, nullptr, L"probe", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(CWnd::FromHandlePermanent(probe.m_hWnd), &probe);
    HWND hWnd = probe.m_hWnd;
    ::DestroyWindow(hWnd);
    EXPECT_EQ(probe.seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_NCDESTROY}));
    EXPECT_EQ(probe.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
}

// ---- reflection ----

class CDrawnButton : public CButton
{
public:
    int m_draws = 0;
    void DrawItem(LPDRAWITEMSTRUCT item) override
    {
        ++m_draws;
        ::FillRect(item->hDC, &item->rcItem, static_cast<HBRUSH>(::GetStockObject(BLACK_BRUSH)));
    }
};

// A parent that handles WM_DRAWITEM itself and passes it on to the base (which reflects it).
class CDrawFrame : public CFrame
{
public:
    int m_seen = 0;

protected:
    void OnDrawItem(int id, LPDRAWITEMSTRUCT item)
    {
        ++m_seen;
        CFrame::OnDrawItem(id, item);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CDrawFrame, CFrame)
ON_WM_DRAWITEM()
END_MESSAGE_MAP()

TEST(ReflectionTest, OwnerDrawnButtonGetsItsDrawItemFromAnyParent)
{
    CFrame plain;
    CDrawFrame handling;
    struct Case
    {
        const char* name;
        CFrame* parent;
    } cases[] = {{"parent without a handler", &plain}, {"parent handling WM_DRAWITEM", &handling}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.parent->CreateFrame());
        CDrawnButton button;
        ASSERT_TRUE(button.Create(L"drawn", WS_VISIBLE | BS_OWNERDRAW, CRect(10, 10, 110, 40), c.parent, 5));
        button.Invalidate();
        button.UpdateWindow();
        EXPECT_GT(button.m_draws, 0);
        c.parent->DestroyWindow();
        EXPECT_EQ(button.m_hWnd, nullptr);
    }
    EXPECT_GT(handling.m_seen, 0);
}

class CColourEdit : public CEdit
{
public:
    int m_calls = 0;
    UINT m_lastKind = 0xFFFF;
    CBrush m_brush{RGB(10, 20, 30)};

protected:
    HBRUSH CtlColor(CDC* dc, UINT kind)
    {
        ++m_calls;
        m_lastKind = kind;
        dc->SetTextColor(RGB(200, 0, 0));
        dc->SetBkColor(RGB(10, 20, 30));
        return m_brush;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CColourEdit, CEdit)
ON_WM_CTLCOLOR_REFLECT()
END_MESSAGE_MAP()

TEST(ReflectionTest, EditControlColourIsReflectedToTheEdit)
{
    CFrame frame;
    ASSERT_TRUE(frame.CreateFrame());
    CColourEdit edit;
    ASSERT_TRUE(edit.Create(WS_VISIBLE | WS_BORDER, CRect(10, 10, 200, 40), &frame, 6));
    edit.SetWindowText(L"coloured");

    // The edit asks its parent for colours while it paints.
    int before = edit.m_calls;
    edit.Invalidate();
    edit.UpdateWindow();
    EXPECT_GT(edit.m_calls, before);
    EXPECT_EQ(edit.m_lastKind, static_cast<UINT>(CTLCOLOR_EDIT));

    // The parent's answer is the edit's brush, with the edit's colours set in the DC.
    HDC dc = ::GetDC(edit.m_hWnd);
    LRESULT brush =
        frame.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.m_hWnd));
    EXPECT_EQ(reinterpret_cast<HBRUSH>(brush), static_cast<HBRUSH>(edit.m_brush));
    EXPECT_EQ(::GetTextColor(dc), RGB(200, 0, 0));
    ::ReleaseDC(edit.m_hWnd, dc);
    frame.DestroyWindow();
}

// A parent counting the button's clicks; the buttons below may take their own click first.
class CClickParent : public CWnd
{
public:
    int m_clicks = 0;

protected:
    void OnClicked() { ++m_clicks; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CClickParent, CWnd)
ON_BN_CLICKED(9, OnClicked)
END_MESSAGE_MAP()

class CCountingClick : public CButton
{
public:
    int m_own = 0;
};

class CSelfClicking : public CCountingClick
{
protected:
    void OnReflectedClick() { ++m_own; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSelfClicking, CCountingClick)
ON_CONTROL_REFLECT(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

class CSharedClicking : public CCountingClick
{
protected:
    BOOL OnReflectedClick()
    {
        ++m_own;
        return FALSE;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CSharedClicking, CCountingClick)
ON_CONTROL_REFLECT_EX(BN_CLICKED, OnReflectedClick)
END_MESSAGE_MAP()

TEST(ReflectionTest, ControlNotificationGoesToTheControlFirst)
{
    CCountingClick plain;
    CSelfClicking own;
    CSharedClicking shared;
    struct Case
    {
        const char* name;
        CCountingClick* button;
        int parentClicks, ownClicks;
    } cases[] = {
        {"no reflected entry", &plain, 1, 0},
        {"reflected entry takes it", &own, 0, 1},
        {"reflected entry passes it on", &shared, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CClickParent parent;
        ASSERT_TRUE(parent.CreateEx(0, nullptr, L"click parent", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
        ASSERT_TRUE(c.button->Create(L"click", BS_PUSHBUTTON, CRect(0, 0, 50, 20), &parent, 9));
        parent.SendMessage(WM_COMMAND, MAKEWPARAM(9, BN_CLICKED), reinterpret_cast<LPARAM>(c.button->m_hWnd));
        EXPECT_EQ(parent.m_clicks, c.parentClicks);
        EXPECT_EQ(c.button->m_own, c.ownClicks);
        parent.DestroyWindow();
    }
}

// ---- subclassing from outside ----

WNDPROC g_outsidePrevious = nullptr;
int g_outsideSeen = 0;

LRESULT CALLBACK OutsideProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_APP + 20)
        ++g_outsideSeen;
    return ::CallWindowProcW(g_outsidePrevious, hWnd, message, wParam, lParam);
}

class CCountingButton : public CButton
{
public:
    int m_seen = 0;

protected:
    LRESULT OnProbe(WPARAM, LPARAM)
    {
        ++m_seen;
        return 42;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CCountingButton, CButton)
ON_MESSAGE(WM_APP + 20, OnProbe)
END_MESSAGE_MAP()

TEST(SubclassTest, OutsideResubclassingKeepsDispatchAndUserData)
{
    CFrame frame;
    ASSERT_TRUE(frame.CreateFrame(false));
    CCountingButton button;
    ASSERT_TRUE(button.Create(L"plain", WS_VISIBLE | BS_PUSHBUTTON, CRect(10, 10, 110, 40), &frame, 7));
    HWND hWnd = button.m_hWnd;
    ::SetWindowLongPtrW(hWnd, GWLP_USERDATA, 0x1234);
    g_outsideSeen = 0;
    g_outsidePrevious =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OutsideProc)));

    EXPECT_EQ(button.SendMessage(WM_APP + 20), 42);
    EXPECT_EQ(button.m_seen, 1);
    EXPECT_EQ(g_outsideSeen, 1);
    button.SetWindowText(L"renamed");  // the button's own procedure still does the default work
    CString text;
    button.GetWindowText(text);
    EXPECT_EQ(text, CString(L"renamed"));

    // Letting go while the outside procedure sits above: the control's own procedure still gets every message.
    EXPECT_EQ(button.UnsubclassWindow(), hWnd);
    EXPECT_EQ(::SendMessageW(hWnd, WM_APP + 20, 0, 0), 0);
    EXPECT_EQ(button.m_seen, 1);
    EXPECT_EQ(g_outsideSeen, 2);
    ::SetWindowTextW(hWnd, L"after");
    WCHAR buffer[16] = {};
    ::GetWindowTextW(hWnd, buffer, 16);
    EXPECT_STREQ(buffer, L"after");
    EXPECT_EQ(::GetWindowLongPtrW(hWnd, GWLP_USERDATA), 0x1234);
    frame.DestroyWindow();
    EXPECT_FALSE(::IsWindow(hWnd));
}

TEST(SubclassTest, ControlDestroyedUnderAnOutsideProcedureLetsGoOfItsObject)
{
    CFrame frame;
    ASSERT_TRUE(frame.CreateFrame(false));
    CCountingButton button;
    ASSERT_TRUE(button.Create(L"plain", WS_VISIBLE, CRect(10, 10, 110, 40), &frame, 8));
    HWND hWnd = button.m_hWnd;
    g_outsidePrevious =
        reinterpret_cast<WNDPROC>(::SetWindowLongPtrW(hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(OutsideProc)));
    ::DestroyWindow(hWnd);
    EXPECT_EQ(button.m_hWnd, nullptr);
    EXPECT_EQ(CWnd::FromHandlePermanent(hWnd), nullptr);
    frame.DestroyWindow();
}

TEST(SubclassTest, SubclassWindowRoutesAnExistingControl)
{
    CFrame frame;
    ASSERT_TRUE(frame.CreateFrame(false));
    HWND raw = ::CreateWindowExW(0, L"BUTTON", L"raw", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame.m_hWnd, nullptr,
                                 nullptr, nullptr);
    ASSERT_NE(raw, nullptr);
    CCountingButton button;
    ASSERT_TRUE(button.SubclassWindow(raw));
    EXPECT_FALSE(CCountingButton().SubclassWindow(raw));  // one object per window
    EXPECT_EQ(::SendMessageW(raw, WM_APP + 20, 0, 0), 42);
    EXPECT_EQ(button.UnsubclassWindow(), raw);
    EXPECT_EQ(::SendMessageW(raw, WM_APP + 20, 0, 0), 0);
    EXPECT_EQ(button.m_seen, 1);
    frame.DestroyWindow();
}

}  // namespace

namespace {

// Counts the messages offered to it and answers from its setting.
class CPreTranslateProbe : public CWnd
{
public:
    int m_offered = 0;
    BOOL m_answer = FALSE;
    BOOL PreTranslateMessage(MSG*) override
    {
        ++m_offered;
        return m_answer;
    }
};

TEST(PreTranslateTest, WalkGoesUpToTheMainWindowWhichAlsoGetsStrangers)
{
    CWinApp app;
    CPreTranslateProbe main, child, grandChild, stranger;
    ASSERT_TRUE(main.CreateEx(0, nullptr, L"main", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr));
    ASSERT_TRUE(child.CreateEx(0, nullptr, L"child", WS_CHILD, 0, 0, 50, 50, main.m_hWnd, nullptr));
    ASSERT_TRUE(grandChild.CreateEx(0, nullptr, L"grandchild", WS_CHILD, 0, 0, 20, 20, child.m_hWnd, nullptr));
    ASSERT_TRUE(stranger.CreateEx(0, nullptr, L"unowned pop-up", WS_POPUP, 0, 0, 20, 20, nullptr, nullptr));
    app.m_pMainWnd = &main;
    EXPECT_EQ(AfxGetApp(), &app);

    struct Case
    {
        const char* name;
        CPreTranslateProbe* target;
        BOOL childAnswer;
        int main, child, grandChild, stranger;
    } cases[] = {
        {"from a grandchild up to the main window", &grandChild, FALSE, 1, 1, 1, 0},
        {"a parent that takes it ends the walk", &grandChild, TRUE, 0, 1, 1, 0},
        {"an unowned pop-up, then the main window", &stranger, FALSE, 1, 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        main.m_offered = child.m_offered = grandChild.m_offered = stranger.m_offered = 0;
        child.m_answer = c.childAnswer;
        MSG msg = {};
        msg.hwnd = c.target->m_hWnd;
        msg.message = WM_KEYDOWN;
        EXPECT_EQ(AfxPreTranslateMessage(&msg), c.childAnswer);
        EXPECT_EQ(main.m_offered, c.main);
        EXPECT_EQ(child.m_offered, c.child);
        EXPECT_EQ(grandChild.m_offered, c.grandChild);
        EXPECT_EQ(stranger.m_offered, c.stranger);
    }
    stranger.DestroyWindow();
    // The program's loop ends when its main window goes.
    main.DestroyWindow();
    EXPECT_EQ(app.m_pMainWnd, nullptr);
    MSG quit;
    EXPECT_TRUE(::PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

}  // namespace
