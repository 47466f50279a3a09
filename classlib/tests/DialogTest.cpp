// Dialogs of the class library: creation messages, the modal loop's keys, centring and modeless children.
#include "classlib/Dialog.h"
#include "classlib/tests/TestResource.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const UINT WM_PROBE_END = WM_APP + 1;
const UINT_PTR kSafetyTimer = 99;

class CFrame : public CWnd
{
public:
    BOOL CreateFrame(int x, int y, int width, int height)
    {
        return CreateEx(0, nullptr, L"dialog owner", WS_POPUP | WS_VISIBLE, x, y, width, height, nullptr, nullptr);
    }
};

// Records its creation messages and, once running, posts the message it was given and ends on WM_PROBE_END.
// A safety timer ends it with -2 so a broken loop cannot hang the test.
class CProbeDialog : public CDialog
{
public:
    explicit CProbeDialog(CWnd* parent = nullptr) : CDialog(IDD_PROBE, parent) {}

    std::vector<UINT> m_seen;
    bool m_ok = false, m_cancel = false;
    bool m_ownerEnabledWhileModal = true;
    CRect m_shownRect;
    // What OnInitDialog posts: to the edit control or to the dialog itself.
    bool m_toEdit = false;
    UINT m_post = WM_PROBE_END;
    WPARAM m_postWParam = 0;

    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        m_seen.push_back(WM_INITDIALOG);
        SetTimer(kSafetyTimer, 5000);
        HWND target = m_toEdit ? ::GetDlgItem(m_hWnd, IDC_PROBE_EDIT) : m_hWnd;
        ::PostMessageW(target, m_post, m_postWParam, 1);
        return TRUE;
    }
    void OnOK() override
    {
        m_ok = true;
        CDialog::OnOK();
    }
    void OnCancel() override
    {
        m_cancel = true;
        CDialog::OnCancel();
    }

protected:
    LRESULT OnNcCreateMessage(WPARAM, LPARAM)
    {
        m_seen.push_back(WM_NCCREATE);
        return Default();
    }
    int OnCreate(LPCREATESTRUCT cs)
    {
        m_seen.push_back(WM_CREATE);
        return CDialog::OnCreate(cs);
    }
    LRESULT OnProbeEnd(WPARAM, LPARAM)
    {
        GetWindowRect(&m_shownRect);
        HWND owner = ::GetWindow(m_hWnd, GW_OWNER);
        m_ownerEnabledWhileModal = owner && ::IsWindowEnabled(owner);
        EndDialog(7);
        return 0;
    }
    void OnTimer(UINT_PTR id)
    {
        if (id == kSafetyTimer)
            EndDialog(-2);
        else
            CDialog::OnTimer(id);
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CProbeDialog, CDialog)
ON_MESSAGE(WM_NCCREATE, OnNcCreateMessage)
ON_WM_CREATE()
ON_MESSAGE(WM_PROBE_END, OnProbeEnd)
ON_WM_TIMER()
END_MESSAGE_MAP()

TEST(DialogTest, CreationMessagesReachTheDialogObject)
{
    CProbeDialog dialog;
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_EQ(dialog.m_seen, (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_INITDIALOG}));
    EXPECT_EQ(dialog.m_hWnd, nullptr);
}

TEST(DialogTest, MissingTemplateGivesMinusOne)
{
    CDialog dialog(9999);
    EXPECT_EQ(dialog.DoModal(), -1);
    EXPECT_FALSE(dialog.Create(9999));
}

// While it runs, closes itself and runs another dialog modally inside its own handler (as the OSD popup does
// when a new trigger arrives): the inner loop ends the outer dialog, which returns once the inner one is done.
class CNestingDialog : public CProbeDialog
{
public:
    CNestingDialog() { m_post = WM_APP + 9; }
    INT_PTR m_innerResult = 0;

protected:
    LRESULT OnNest(WPARAM, LPARAM)
    {
        PostMessage(WM_CLOSE);
        CProbeDialog inner;
        m_innerResult = inner.DoModal();
        return 0;
    }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(CNestingDialog, CProbeDialog)
ON_MESSAGE(WM_APP + 9, OnNest)
END_MESSAGE_MAP()

TEST(DialogTest, NestedModalLoopEndsTheOuterDialogToo)
{
    CNestingDialog outer;
    EXPECT_EQ(outer.DoModal(), IDCANCEL);
    EXPECT_EQ(outer.m_innerResult, 7);
    EXPECT_TRUE(outer.m_cancel);
}

TEST(DialogTest, EnterEscapeAndCloseEndTheModalLoop)
{
    struct Case
    {
        const char* name;
        bool toEdit;
        UINT message;
        WPARAM wParam;
        INT_PTR result;
        bool ok, cancel;
    } cases[] = {
        {"Enter in the edit", true, WM_KEYDOWN, VK_RETURN, IDOK, true, false},
        {"Escape in the edit", true, WM_KEYDOWN, VK_ESCAPE, IDCANCEL, false, true},
        {"WM_CLOSE", false, WM_CLOSE, 0, IDCANCEL, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CProbeDialog dialog;
        dialog.m_toEdit = c.toEdit;
        dialog.m_post = c.message;
        dialog.m_postWParam = c.wParam;
        EXPECT_EQ(dialog.DoModal(), c.result);
        EXPECT_EQ(dialog.m_ok, c.ok);
        EXPECT_EQ(dialog.m_cancel, c.cancel);
    }
}

TEST(DialogTest, ModalDialogIsCentredOverItsDisabledOwner)
{
    CFrame owner;
    ASSERT_TRUE(owner.CreateFrame(200, 150, 600, 400));
    CProbeDialog dialog(&owner);
    EXPECT_EQ(dialog.DoModal(), 7);
    CRect ownerRect;
    owner.GetWindowRect(&ownerRect);
    EXPECT_NEAR(dialog.m_shownRect.CenterPoint().x, ownerRect.CenterPoint().x, 1);
    EXPECT_NEAR(dialog.m_shownRect.CenterPoint().y, ownerRect.CenterPoint().y, 1);
    EXPECT_FALSE(dialog.m_ownerEnabledWhileModal);
    EXPECT_TRUE(owner.IsWindowEnabled());
    owner.DestroyWindow();
}

TEST(DialogTest, ModelessChildDialogLivesInsideItsParent)
{
    CFrame parent;
    ASSERT_TRUE(parent.CreateFrame(100, 100, 400, 300));
    CDialog child;
    ASSERT_TRUE(child.Create(IDD_CHILD, &parent));
    EXPECT_EQ(::GetParent(child.m_hWnd), parent.m_hWnd);
    EXPECT_TRUE(child.GetStyle() & WS_CHILD);
    EXPECT_TRUE(child.IsWindowVisible());
    CRect inner, outer;
    child.GetWindowRect(&inner);
    parent.GetWindowRect(&outer);
    EXPECT_TRUE(CRect().IntersectRect(&inner, &outer));
    EXPECT_TRUE(inner.left >= outer.left && inner.top >= outer.top);

    // The parent takes the child with it; the object lets go of its handle.
    parent.DestroyWindow();
    EXPECT_EQ(child.m_hWnd, nullptr);
}

}  // namespace
