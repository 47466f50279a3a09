// The window made in the test's own process runs the service's start-up against the stand-ins laid
// out beside the test program, and its shut-down undoes it.
#include "pelkohid_win8/tests/WindowFixture.h"
#include "public/ProgramMessages.h"

namespace window_test {
namespace {

using WindowSeamTest = WindowTest;

TEST_F(WindowSeamTest, StartUpRunsBesideTheStandInsAndShutDownClosesMonitoring)
{
    EXPECT_EQ(m_dlg->GetSafeHwnd(), FindWindowW(nullptr, TITLE_HID_SERVICE));
    EXPECT_NE(0u, m_dlg->m_hMonitor);
    EXPECT_EQ(1u, Log("tramblex", "open ").size());
    EXPECT_TRUE(m_dlg->IsAudioReady());
    // The mouse settings key is held open.
    EXPECT_NE(nullptr, m_dlg->m_RegKey.Key());
    EXPECT_EQ(HKEY_CURRENT_USER, m_dlg->m_RegKey.Root());
    EXPECT_STREQ(L"Control Panel\\Mouse", m_dlg->m_RegKey.SubKey());
    EXPECT_TRUE(Log("tramblex", "close").empty());
    m_dlg->DestroyWindow();
    EXPECT_EQ(1u, Log("tramblex", "close").size());
}

}  // namespace
}  // namespace window_test
