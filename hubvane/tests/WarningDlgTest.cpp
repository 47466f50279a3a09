// The warning dialog: its picture and buttons by style, and how it ends.
#include "hubvane/Folders.h"
#include "hubvane/SkinXml.h"
#include "hubvane/WarningDlg.h"
#include "hubvane/tests/SkinFixture.h"
#include "hubvane/tests/WindowTestKit.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

namespace {

class WarningDlgTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_folder = wintest::MakeTempFolder(L"warn");
        hvtest::WriteSkinFixture(m_folder);
        lstrcpyW(g_szCurDir, m_folder.c_str());
        ASSERT_TRUE(LoadXmlFile(g_xmlFrameSkins, (m_folder + L"FrameSkins.xml").c_str()));
        ASSERT_TRUE(LoadXmlFile(g_xmlFrameButtons, (m_folder + L"FrameButtons.xml").c_str()));
    }
    void TearDown() override { wintest::RemoveTree(m_folder); }

    static HWND Dialog() { return FindWindowW(NULL, L"QX4BWaning"); }

    std::wstring m_folder;
};

RECT PlaceIn(HWND button, HWND dialog)
{
    RECT rect = {};
    GetWindowRect(button, &rect);
    MapWindowPoints(NULL, dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

TEST_F(WarningDlgTest, ButtonsAndPictureByStyle)
{
    // The section WARN_<style>'s picture sizes the dialog; the buttons by style: 1-4 and 9 BUTTON_OK and
    // BUTTON_CANCEL, 5 the second pair, every other style BUTTON_OK_3 alone.
    const struct
    {
        int style;
        SIZE size;
        RECT ok;
        bool cancel;
        RECT cancelRect;
    } cases[] = {
        {0, {hvtest::kWarnWidth, hvtest::kWarnHeight}, {170, 80, 230, 110}, false, {}},
        {5, hvtest::kWarn5Size, {20, 70, 70, 90}, true, {100, 70, 150, 90}},
        {9, hvtest::kWarn9Size, {10, 80, 70, 110}, true, {90, 80, 150, 110}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.style);
        CWarningDlg dialog(nullptr, L"", L"", c.style);
        bool checked = false;
        hvtest::CTimerScript script([&](int) {
            HWND wnd = Dialog();
            if (!wnd)
                return true;
            hvtest::ExpectWarningPlacement(wnd, c.size);
            RECT ok = PlaceIn(dialog.OkButton(), wnd);
            EXPECT_TRUE(EqualRect(&ok, &c.ok));
            EXPECT_EQ(dialog.CancelButton() != NULL, c.cancel);
            if (c.cancel) {
                RECT cancel = PlaceIn(dialog.CancelButton(), wnd);
                EXPECT_TRUE(EqualRect(&cancel, &c.cancelRect));
            }
            EXPECT_NE(dialog.TitleLabel(), nullptr);
            checked = true;
            PostMessageW(wnd, WM_KEYDOWN, VK_RETURN, 0);
            return false;
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        EXPECT_TRUE(checked);
    }
}

TEST_F(WarningDlgTest, EndsWithOkAndCancel)
{
    // Each row acts once the dialog is up; the title label ends nothing, so Enter follows it.
    const struct
    {
        const char* name;
        int style;
        std::function<void(CWarningDlg&, HWND)> act;
        INT_PTR result;
    } cases[] = {
        {"Enter", 0, [](CWarningDlg&, HWND wnd) { PostMessageW(wnd, WM_KEYDOWN, VK_RETURN, 0); }, IDOK},
        {"Escape", 0, [](CWarningDlg&, HWND wnd) { PostMessageW(wnd, WM_KEYDOWN, VK_ESCAPE, 0); }, IDCANCEL},
        {"OK button", 0, [](CWarningDlg& d, HWND) { SendMessageW(d.OkButton(), BM_CLICK, 0, 0); }, IDOK},
        {"Cancel button", 1, [](CWarningDlg& d, HWND) { SendMessageW(d.CancelButton(), BM_CLICK, 0, 0); }, IDCANCEL},
        {"title, then Enter", 0,
         [](CWarningDlg& d, HWND wnd) {
             SendMessageW(d.TitleLabel(), BM_CLICK, 0, 0);
             EXPECT_TRUE(IsWindow(wnd));
             PostMessageW(wnd, WM_KEYDOWN, VK_RETURN, 0);
         },
         IDOK},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CWarningDlg dialog(nullptr, L"", L"", c.style);
        hvtest::CTimerScript script([&](int) {
            HWND wnd = Dialog();
            if (!wnd)
                return true;
            c.act(dialog, wnd);
            return false;
        });
        EXPECT_EQ(dialog.DoModal(), c.result);
    }
}

}  // namespace
