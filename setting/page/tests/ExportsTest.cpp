// The exports' contract with the page's code built in: stored names, GDI+ start and stop, the module folder.
#include "public/ProgramMessages.h"
#include "setting/page/DTCfgDlg.h"
#include "setting/page/SettingExports.h"
#include "setting/page/tests/TestStore.h"
#include "setting/store/StoreFolders.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

namespace {

BOOL OpenNothing(LPCWSTR)
{
    return TRUE;
}

class ExportsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_host = CreateWindowExW(0, L"STATIC", L"host", WS_POPUP | WS_VISIBLE, 0, 0, 300, 200, nullptr, nullptr,
                                 GetModuleHandleW(nullptr), nullptr);
    }
    void TearDown() override
    {
        UnIntialPageInfo();
        SetPreAndNextDev(nullptr, nullptr);
        DestroyWindow(m_host);
    }
    CTestStore m_store{L"exports", OpenNothing};
    HWND m_host = nullptr;
};

TEST_F(ExportsTest, NamesGivenBeforeThePageReachItWhenItIsCreated)
{
    EXPECT_EQ(SetPreAndNextDev(L"HEADSET A", L"HEADSET C"), 0);
    EXPECT_EQ(CurrentPage(), nullptr);
    EXPECT_EQ(InitialPageInfo(m_host), 1);
    ASSERT_NE(CurrentPage(), nullptr);
    EXPECT_STREQ(CurrentPage()->PreviousDevice(), L"HEADSET A");
    EXPECT_STREQ(CurrentPage()->NextDevice(), L"HEADSET C");
    EXPECT_EQ(SetPreAndNextDev(nullptr, L"HEADSET D"), 1);
    EXPECT_STREQ(CurrentPage()->PreviousDevice(), L"");
    EXPECT_STREQ(CurrentPage()->NextDevice(), L"HEADSET D");
    EXPECT_EQ(FindWindowExW(m_host, nullptr, nullptr, TITLE_SETTINGS_PAGE), CurrentPage()->m_hWnd);
}

TEST_F(ExportsTest, ProcessFunctionAnswersOneWithOrWithoutAPage)
{
    const UINT messages[] = {WM_KALVOR_DEVICE_CHANGED, WM_USER, 0x3FF, 0};
    for (UINT message : messages)
        EXPECT_EQ(ProcessFunction(message, 1, 2), 1);
    InitialPageInfo(m_host);
    for (UINT message : messages)
        EXPECT_EQ(ProcessFunction(message, 0, 0), 1);
}

// A second UnIntialPageInfo shut GDI+ down without a live start.
TEST_F(ExportsTest, GdiplusStopsOnlyAfterALiveStart)
{
    EXPECT_FALSE(AfxGdiplusRunning());
    UnIntialPageInfo();
    EXPECT_FALSE(AfxGdiplusRunning());
    InitialPageInfo(m_host);
    EXPECT_TRUE(AfxGdiplusRunning());
    HWND page = CurrentPage()->m_hWnd;
    UnIntialPageInfo();
    EXPECT_FALSE(AfxGdiplusRunning());
    EXPECT_EQ(CurrentPage(), nullptr);
    EXPECT_FALSE(IsWindow(page));
    UnIntialPageInfo();
    EXPECT_TRUE(IsWindow(m_host));
    // The names survive the page.
    EXPECT_EQ(SetPreAndNextDev(L"X", L"Y"), 0);
    InitialPageInfo(m_host);
    EXPECT_STREQ(CurrentPage()->NextDevice(), L"Y");
}

TEST_F(ExportsTest, ModuleFolderIsTheLibrarysFolderWithItsBackslash)
{
    InitialPageInfo(m_host);
    EXPECT_EQ(std::wstring(ModuleFolder()), wintest::ProgramFolder());
}

}  // namespace
