// The coloured edit's key-up notices and control colour; the memory DC's one-step copy.
#include "setting/controls/ClrEdit.h"
#include "setting/controls/MyMemDC.h"
#include "setting/controls/tests/ControlTestKit.h"
#include "tools/wintest/RecordingParent.h"

#include <gtest/gtest.h>

namespace {

TEST(ClrEdit, EveryKeyReleasePostsOneNotice)
{
    wintest::CRecordingParent parent;
    CClrEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 7));
    const WPARAM keys[] = {'A', VK_SHIFT, VK_LEFT, '5'};  // also keys that change no text
    for (WPARAM key : keys)
        edit.SendMessage(WM_KEYUP, key, 0xC0000001);
    std::vector<wintest::Received> notices = parent.TakeOf(WM_USER_CLREDIT_KEY);
    ASSERT_EQ(notices.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(notices[i].wParam, keys[i]);
        EXPECT_EQ(notices[i].lParam, 0);
    }
}

TEST(ClrEdit, ControlColourFollowsTheColoursAtEachRequest)
{
    wintest::CRecordingParent parent;
    CClrEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 80, 20), &parent, 7));
    HDC dc = GetDC(edit.m_hWnd);
    const COLORREF backs[] = {RGB(91, 46, 11), RGB(255, 255, 255)};
    for (COLORREF back : backs) {
        edit.m_backColour = back;
        edit.m_textColour = RGB(1, 2, 3);
        auto brush = reinterpret_cast<HBRUSH>(
            parent.SendMessage(WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(edit.m_hWnd)));
        ASSERT_NE(brush, nullptr);
        LOGBRUSH info = {};
        ASSERT_TRUE(GetObjectW(brush, sizeof(info), &info));
        EXPECT_EQ(info.lbColor, back);
        EXPECT_EQ(GetTextColor(dc), RGB(1, 2, 3));
        EXPECT_EQ(GetBkColor(dc), back);
    }
    ReleaseDC(edit.m_hWnd, dc);
}

TEST(MyMemDC, DrawsOffScreenAndCopiesOnceAtItsEnd)
{
    HDC screen = GetDC(nullptr);
    CDC target;
    target.CreateCompatibleDC(CDC::FromHandle(screen));
    CBitmap canvas;
    canvas.CreateCompatibleBitmap(CDC::FromHandle(screen), 40, 30);
    CBitmap* old = target.SelectObject(&canvas);
    target.FillSolidRect(0, 0, 40, 30, RGB(0, 0, 0));
    CRgn clip;
    clip.CreateRectRgn(10, 5, 30, 25);
    target.SelectClipRgn(&clip);
    {
        CMyMemDC memory(&target);
        EXPECT_TRUE(memory.IsOffScreen());
        memory.FillSolidRect(12, 6, 4, 4, RGB(0, 200, 0));  // the target's coordinates
        EXPECT_EQ(target.GetPixel(13, 7), RGB(0, 0, 0));    // nothing on the target yet
    }
    EXPECT_EQ(target.GetPixel(13, 7), RGB(0, 200, 0));
    target.SelectObject(old);
    ReleaseDC(nullptr, screen);
}

}  // namespace
