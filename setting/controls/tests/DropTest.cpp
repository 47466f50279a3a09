// The number text of drags, and the picture button's drop acceptance.
#include "setting/controls/BitmapBtn.h"
#include "setting/controls/DropText.h"
#include "setting/controls/OleDropSourceEx.h"
#include "setting/controls/tests/ControlTestKit.h"
#include "tools/wintest/RecordingParent.h"

#include <gtest/gtest.h>

namespace {

TEST(DroppedNumber, ReadsTheLeadingNumberOnly)
{
    const struct
    {
        const wchar_t* text;
        int number;
    } cases[] = {
        {L"12", 12}, {L"  -7", -7}, {L"+3", 3},      {L"12abc", 12},
        {L"abc", 0}, {L"", 0},      {L"1200", 1200}, {L"99999999999", INT_MAX},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "\"" << std::wstring(c.text).size() << " chars\"");
        EXPECT_EQ(ParseDroppedNumber(c.text, wcslen(c.text) + 1), c.number);
    }
}

// Text from another process was read to its terminator, which need not be there.
TEST(DroppedNumber, ReadsNoFurtherThanTheBlock)
{
    EXPECT_EQ(ParseDroppedNumber(L"1234", 2), 12);
    ctltest::CTextData unterminated(ctltest::WideBytes(L"77", false));
    int number = -1;
    ASSERT_TRUE(ReadDroppedNumber(unterminated.Object(), &number));
    EXPECT_EQ(number, 77);
}

TEST(PictureButtonDrop, AcceptsByModeAndRange)
{
    wintest::CRecordingParent parent;
    CBitmapBtn button;
    ASSERT_TRUE(button.Create(L"", WS_CHILD | WS_VISIBLE | BS_OWNERDRAW, CRect(0, 0, 40, 30), &parent, 0));
    button.m_buttonIndex = 5;
    const struct
    {
        const char* name;
        int mode;
        std::wstring text;
        bool accepted;
        UINT posted;
    } cases[] = {
        {"mode 1 takes 0", 1, L"0", true, WM_USER_BTN_DROP_FUNCTION},
        {"mode 1 takes 1200", 1, L"1200", true, WM_USER_BTN_DROP_FUNCTION},
        {"mode 1 refuses 1201", 1, L"1201", false, 0},
        {"mode 1 refuses -1", 1, L"-1", false, 0},
        {"mode 2 refuses 15", 2, L"15", false, 0},
        {"mode 2 takes 16", 2, L"16", true, WM_USER_BTN_DROP_KEY},
        {"12 and letters count as 12", 1, L"12ab", true, WM_USER_BTN_DROP_FUNCTION},
        {"no number counts as 0", 1, L"ab", true, WM_USER_BTN_DROP_FUNCTION},
        {"mode -1 refuses all", -1, L"5", false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        button.m_dropMode = c.mode;
        ctltest::CTextData data(ctltest::WideBytes(c.text));
        COleDropInfo info;
        info.m_pDataObject = data.Object();
        LRESULT effect = button.SendMessage(WM_USER_OLE_DRAGOVER, reinterpret_cast<WPARAM>(&info));
        EXPECT_EQ(effect, c.accepted ? DROPEFFECT_COPY : DROPEFFECT_NONE);
        EXPECT_EQ(button.SendMessage(WM_USER_OLE_DROPEX, reinterpret_cast<WPARAM>(&info)),
                  static_cast<LRESULT>(static_cast<DROPEFFECT>(-1)));
        EXPECT_EQ(button.SendMessage(WM_USER_OLE_DROP, reinterpret_cast<WPARAM>(&info)), 1);
        std::vector<wintest::Received> got = parent.Take();
        // Every drag-over of text is told to the parent, accepted or not.
        ASSERT_GE(got.size(), 1u);
        EXPECT_EQ(got[0].message, WM_USER_BTN_DRAG_OVER);
        EXPECT_EQ(got[0].lParam, 5);
        if (c.posted) {
            ASSERT_EQ(got.size(), 2u);
            EXPECT_EQ(got[1].message, c.posted);
            EXPECT_EQ(got[1].lParam, 5);
        } else {
            EXPECT_EQ(got.size(), 1u);
        }
    }
    COleDropInfo empty;
    EXPECT_EQ(button.SendMessage(WM_USER_OLE_DRAGENTER, reinterpret_cast<WPARAM>(&empty)), 0);
    button.SendMessage(WM_USER_OLE_DRAGLEAVE);
    std::vector<wintest::Received> leave = parent.TakeOf(WM_USER_BTN_DRAG_OVER);
    ASSERT_EQ(leave.size(), 1u);
    EXPECT_EQ(leave[0].wParam, 1u);
}

}  // namespace

namespace {

TEST(DragImage, LargePicturesAreSqueezedAndTheLabelAddsAStrip)
{
    const struct
    {
        const char* name;
        int width, height;
        bool label;
        int imageWidth, imageHeight;
    } cases[] = {
        {"100 x 40 is squeezed to 60 x 60", 100, 40, false, 60, 60},
        {"40 x 40 stays", 40, 40, false, 40, 40},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COleDropSourceEx source;
        HBITMAP picture = ctltest::MakeBitmap(c.width, c.height, [](int, int) { return RGB(200, 30, 30); });
        ASSERT_TRUE(source.SetDragImage(picture));
        int cx = 0, cy = 0;
        ASSERT_TRUE(source.m_dragImage.GetIconSize(&cx, &cy));
        EXPECT_EQ(cx, c.imageWidth);
        EXPECT_EQ(cy, c.imageHeight);
        DeleteObject(picture);
    }
    COleDropSourceEx labelled;
    EXPECT_FALSE(labelled.SetText(L""));
    ASSERT_TRUE(labelled.SetText(L" "));
    HBITMAP picture = ctltest::MakeBitmap(40, 40, [](int, int) { return RGB(200, 30, 30); });
    ASSERT_TRUE(labelled.SetDragImage(picture));
    int cx = 0, cy = 0;
    labelled.m_dragImage.GetIconSize(&cx, &cy);
    EXPECT_GT(cx, 40 + 5);  // the picture, the gap and one space's width
    EXPECT_EQ(cy, 40);
    DeleteObject(picture);
    EXPECT_FALSE(labelled.SetDragImage(nullptr));
    EXPECT_FALSE(labelled.SetDragImageFromFile(L"C:\\absent\\picture.jpg"));
}

}  // namespace
