// The report threads against the Quessa stand-in: reports handed to the window one at a time, feature
// reads ending at the page, their failures, and a stop that never waits on the device.
#include "pelkohid_win8/ServiceMessages.h"
#include "pelkohid_win8/tests/WindowFixture.h"
#include "public/ProgramMessages.h"
#include "tools/wintest/WinTest.h"

#include <cstring>
#include <functional>
#include <string>

namespace window_test {
namespace {

class ReportThreadsTest : public WindowTest
{
protected:
    void TearDown() override
    {
        if (m_dlg)
            m_dlg->StopReportThreads();
        WindowTest::TearDown();
    }

    // Polls cond for at most timeoutMs without taking this thread's messages, so no report is handled.
    static bool WaitWithoutHandling(const std::function<bool()>& cond, DWORD timeoutMs)
    {
        const DWORD start = GetTickCount();
        while (!cond()) {
            if (GetTickCount() - start >= timeoutMs)
                return false;
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_POSTMESSAGE);
        }
        return true;
    }

    bool ReportPosted() const
    {
        MSG msg;
        return PeekMessageW(&msg, m_dlg->GetSafeHwnd(), WM_KALVOR_INPUT_REPORT, WM_KALVOR_INPUT_REPORT, PM_NOREMOVE);
    }

    size_t ReadsThatSucceeded() const { return Log("quessa", "read handle=5101 len=").size() - FailedReads(); }
    size_t FailedReads() const
    {
        size_t failed = 0;
        for (const std::string& line : Log("quessa", "read "))
            failed += line.find("result=0") != std::string::npos;
        return failed;
    }
};

TEST_F(ReportThreadsTest, EachInputReportReachesTheWindowAndTheNextIsReadOnlyAfterTheHandler)
{
    EXPECT_TRUE(Log("quessa").empty()) << "start-up opened the USB library";
    Command("quessa", "input 01 02 03 04 05 06 07 08 09 0A 0B\ninput 21 22 23");
    ASSERT_TRUE(m_dlg->StartReportThreads());
    EXPECT_FALSE(m_dlg->StartReportThreads());
    EXPECT_EQ(1u, Log("quessa", "open vid=FFF1 pid=4210 index=0 result=5101").size());

    ASSERT_TRUE(WaitWithoutHandling([&] { return ReportPosted(); }, 5000));
    // The reader waits for the window: no second report while the first is not taken.
    EXPECT_FALSE(WaitWithoutHandling([&] { return ReadsThatSucceeded() > 1; }, 100));
    EXPECT_EQ(1u, ReadsThatSucceeded());
    wintest::DrainMessages();
    const BYTE first[] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    EXPECT_EQ(sizeof(first), m_dlg->m_dwInputReportLength);
    EXPECT_EQ(0, memcmp(first, m_dlg->m_InputReport, sizeof(first)));

    ASSERT_TRUE(wintest::WaitFor([&] { return m_dlg->m_dwInputReportLength == 3; }));
    const BYTE second[] = {0x21, 0x22, 0x23};
    EXPECT_EQ(0, memcmp(second, m_dlg->m_InputReport, sizeof(second)));

    // The window's end stops both threads and closes the one handle once.
    m_dlg->DestroyWindow();
    EXPECT_FALSE(ReportThreadRunning());
    EXPECT_EQ(1u, Log("quessa", "close handle=5101").size());
}

TEST_F(ReportThreadsTest, ThreadsWithoutAHandleEndAtOnce)
{
    EXPECT_EQ(0u, ReportReaderThread(m_dlg));
    EXPECT_EQ(0u, FeaturePollThread(m_dlg));
    EXPECT_FALSE(ReportThreadRunning());
    Command("quessa", "fail open 1");
    EXPECT_FALSE(m_dlg->StartReportThreads());
    EXPECT_FALSE(ReportThreadRunning());
}

TEST_F(ReportThreadsTest, AFeatureReadEndsInTheEqualiserStateAtThePage)
{
    Command("quessa", "feature 07 11 22 33 44 55 66 77");
    ASSERT_TRUE(m_dlg->StartReportThreads());
    wintest::DrainMessages();
    m_peers->Clear();
    InterlockedExchange(&m_dlg->m_lFeatureRequest, 1);
    ASSERT_TRUE(wintest::WaitFor([&] { return CountAtPage(WM_KALVOR_EQ_STATE) >= 10; }));
    EXPECT_EQ(0, m_dlg->m_lFeatureRequest);
    const BYTE expected[FEATURE_REPORT_BYTES] = {0x07, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    EXPECT_EQ(0, memcmp(expected, m_dlg->m_FeatureReport, sizeof(expected)));
    const auto reads = Log("quessa", "getfeature ");
    ASSERT_EQ(1u, reads.size());
    EXPECT_EQ("getfeature handle=5101 len=8 result=1 bytes=07 11 22 33 44 55 66 77", reads[0]);
    wintest::DrainMessages();
    EXPECT_EQ(10u, CountAtPage(WM_KALVOR_EQ_STATE));
}

TEST_F(ReportThreadsTest, AFailedFeatureReadShowsTheBoxPostsNothingAndStopEndsIt)
{
    Command("quessa", "fail getfeature 1");
    ASSERT_TRUE(m_dlg->StartReportThreads());
    wintest::DrainMessages();
    m_peers->Clear();
    InterlockedExchange(&m_dlg->m_lFeatureRequest, 1);
    HWND box = wintest::WaitForWindow(L"Error", 5000, L"#32770");
    ASSERT_NE(nullptr, box);
    EXPECT_EQ(0, m_dlg->m_lFeatureRequest);
    EXPECT_EQ(0x07, m_dlg->m_FeatureReport[0]) << "the request's buffer is copied as it came back";

    const DWORD start = GetTickCount();
    m_dlg->StopReportThreads();
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_FALSE(ReportThreadRunning());
    EXPECT_FALSE(IsWindow(box));
    wintest::DrainMessages();
    EXPECT_EQ(0u, CountAtPage(WM_KALVOR_EQ_STATE));
}

// A failed read was retried at once, so a device that kept failing kept a core busy.
TEST_F(ReportThreadsTest, FailingReadsAreRetriedAfterAPause)
{
    // The queued report keeps ReadUSB from waiting, the failure from taking it.
    Command("quessa", "fail read 1\ninput 01");
    const DWORD start = GetTickCount();
    ASSERT_TRUE(m_dlg->StartReportThreads());
    ASSERT_TRUE(wintest::WaitFor([&] { return FailedReads() > 0; }));
    EXPECT_FALSE(wintest::WaitFor([] { return false; }, 200));
    m_dlg->StopReportThreads();
    const DWORD elapsed = GetTickCount() - start;
    // At least 1 ms between reads, whatever the pause scale.
    EXPECT_LE(FailedReads(), static_cast<size_t>(elapsed) + 5) << "in " << elapsed << " ms";
    EXPECT_EQ(0u, ReadsThatSucceeded());
}

// Stop only set the flag, and a reader waiting in ReadUSB without a time-out never saw it.
TEST_F(ReportThreadsTest, StopWhileTheReaderWaitsInReadUsbEndsPromptly)
{
    ASSERT_TRUE(m_dlg->StartReportThreads());
    ASSERT_TRUE(WaitForLog("quessa", "wait handle=5101 timeout=FFFFFFFF"));
    const DWORD start = GetTickCount();
    m_dlg->StopReportThreads();
    EXPECT_LT(GetTickCount() - start, 2000u);
    EXPECT_FALSE(ReportThreadRunning());
    EXPECT_EQ(1u, Log("quessa", "close handle=5101").size());
    // Stopped threads give way to a new start.
    EXPECT_TRUE(m_dlg->StartReportThreads());
}

// The handler copied wParam bytes from the address in lParam: any process could post it.
TEST_F(ReportThreadsTest, AForgedInputReportMessageCopiesNothing)
{
    static BYTE junk[4 * INPUT_REPORT_BYTES];
    memset(junk, 0xAB, sizeof(junk));
    const LPARAM address = reinterpret_cast<LPARAM>(junk);
    ::SendMessageW(m_dlg->GetSafeHwnd(), WM_KALVOR_INPUT_REPORT, sizeof(junk), address);
    ASSERT_TRUE(m_dlg->StartReportThreads());
    ::SendMessageW(m_dlg->GetSafeHwnd(), WM_KALVOR_INPUT_REPORT, 5, address);
    EXPECT_EQ(0u, m_dlg->m_dwInputReportLength);
    for (BYTE b : m_dlg->m_InputReport)
        ASSERT_EQ(0, b);
}

}  // namespace
}  // namespace window_test
