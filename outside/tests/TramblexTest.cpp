// Tramblex.dll stand-in, loaded and bound by ordinal as the service binds it: plug and unplug through
// the control channel, the posted device messages with their records, report checks, replies and the log.
#include "outside/control/StandInText.h"
#include "outside/tests/StandInTestFolder.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using standin::DeviceState;
using standin_test::Command;
using standin_test::LogHas;
using standin_test::Ordinal;

typedef void(CALLBACK* DataCallback)(DWORD id, BYTE* buffer, DWORD length);
typedef DWORD(__cdecl* OpenFn)(HWND, UINT, DWORD);
typedef DWORD(__cdecl* CloseFn)(DWORD);
typedef DWORD(__cdecl* SetFilterFn)(const standin::DeviceFilter*, DWORD);
typedef DWORD(__cdecl* SetCallbackFn)(DataCallback, DWORD);
typedef BOOL(__cdecl* ReportFn)(DWORD, BYTE*, DWORD, DWORD);
typedef WORD(__cdecl* FirmwareFn)(DWORD);

constexpr UINT kHidEvent = 0x0502;

struct Received
{
    WPARAM wParam;
    DeviceState record;
};

std::vector<Received> g_received;

// Copies the record first thing, as the service does.
LRESULT CALLBACK ServiceWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == kHidEvent) {
        g_received.push_back(Received{wParam, *reinterpret_cast<const DeviceState*>(lParam)});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

struct DataCall
{
    DWORD thread;
    DWORD id;
    std::vector<BYTE> bytes;
};
standin_test::CCallRecord<DataCall> g_data;

void CALLBACK OnData(DWORD id, BYTE* buffer, DWORD length)
{
    g_data.Add(DataCall{GetCurrentThreadId(), id, std::vector<BYTE>(buffer, buffer + length)});
}

bool SameRecord(const DeviceState& a, const DeviceState& b)
{
    return a.dwEvent == b.dwEvent && a.dwDeviceID == b.dwDeviceID && a.dwReserved == b.dwReserved
        && a.dwUsagePage == b.dwUsagePage;
}

class TramblexTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { s_module = LoadLibraryW(L"Tramblex.dll"); }

    void SetUp() override
    {
        ASSERT_TRUE(s_module);
        m_open = Ordinal<OpenFn>(s_module, 2);
        m_close = Ordinal<CloseFn>(s_module, 3);
        m_setFilter = Ordinal<SetFilterFn>(s_module, 4);
        m_setCallback = Ordinal<SetCallbackFn>(s_module, 5);
        m_write = Ordinal<ReportFn>(s_module, 7);
        m_read = Ordinal<ReportFn>(s_module, 8);
        m_writeLed = Ordinal<ReportFn>(s_module, 9);
        m_firmware = Ordinal<FirmwareFn>(s_module, 13);
        ASSERT_TRUE(m_open && m_close && m_setFilter && m_setCallback && m_write && m_read && m_writeLed && m_firmware);

        m_window = wintest::CreateMessageWindow(L"TramblexTestService", ServiceWindowProc);
        ASSERT_TRUE(m_window);

        m_close(0);  // the first call starts the library's channel
        if (!standin_test::IsChild()) {
            ASSERT_TRUE(Command("tramblex", "reset"));
        }
        standin::DeviceFilter filter = {standin::kHeadsetVendorId, standin::kHeadsetProductId, 1, 1, 12};
        m_setFilter(&filter, 0);
        m_setCallback(OnData, 0);
        g_received.clear();
        g_data.Clear();
    }

    void TearDown() override
    {
        m_close(0);
        m_setFilter(nullptr, 0);
        m_setCallback(nullptr, 0);
        DestroyWindow(m_window);
        wintest::DrainMessages();
    }

    bool WaitForMessages(size_t count)
    {
        return wintest::WaitFor([&] { return g_received.size() >= count; });
    }

    // The last command has been taken; whatever it posted is in the queue, so draining it settles.
    void Settle() { wintest::DrainMessages(); }

    void ExpectRecords(const std::vector<DeviceState>& expected)
    {
        ASSERT_EQ(expected.size(), g_received.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(1u, g_received[i].wParam);
            EXPECT_TRUE(SameRecord(expected[i], g_received[i].record))
                << g_received[i].record.dwEvent << " " << g_received[i].record.dwDeviceID << " "
                << g_received[i].record.dwUsagePage;
        }
    }

    static HMODULE s_module;
    HWND m_window = NULL;
    OpenFn m_open = nullptr;
    CloseFn m_close = nullptr;
    SetFilterFn m_setFilter = nullptr;
    SetCallbackFn m_setCallback = nullptr;
    ReportFn m_write = nullptr;
    ReportFn m_read = nullptr;
    ReportFn m_writeLed = nullptr;
    FirmwareFn m_firmware = nullptr;
};

HMODULE TramblexTest::s_module = NULL;

TEST_F(TramblexTest, ExportsTheEightOrdinalsAndNoNames)
{
    for (WORD ordinal : {2, 3, 4, 5, 7, 8, 9, 13}) {
        SCOPED_TRACE(ordinal);
        EXPECT_TRUE(GetProcAddress(s_module, MAKEINTRESOURCEA(ordinal)));
    }
    for (WORD ordinal : {1, 6, 10, 11, 12, 14})
        EXPECT_FALSE(GetProcAddress(s_module, MAKEINTRESOURCEA(ordinal))) << ordinal;
    EXPECT_FALSE(GetProcAddress(s_module, "TramblexOpen"));
}

TEST_F(TramblexTest, PlugAndUnplugPostArrivalAndRemovalRecords)
{
    ASSERT_NE(0u, m_open(m_window, kHidEvent, 0));
    Settle();
    EXPECT_TRUE(g_received.empty());
    EXPECT_EQ(0, m_firmware(0));

    ASSERT_TRUE(Command("tramblex", "firmware 105\nplug FF00 FF01"));
    ASSERT_TRUE(WaitForMessages(2));
    ExpectRecords({{1, 1, 0, 0xFF01}, {1, 2, 0, 0xFF00}});
    EXPECT_EQ(0x0105, m_firmware(0));

    ASSERT_TRUE(Command("tramblex", "unplug"));
    ASSERT_TRUE(WaitForMessages(4));
    ExpectRecords({{1, 1, 0, 0xFF01}, {1, 2, 0, 0xFF00}, {0, 1, 0, 0xFF01}, {0, 2, 0, 0xFF00}});
    EXPECT_EQ(0, m_firmware(0));
    EXPECT_TRUE(LogHas("tramblex", "firmware result=105"));
    EXPECT_TRUE(LogHas("tramblex", "command unplug"));
}

TEST_F(TramblexTest, OpeningAnnouncesPresentInterfacesAgainAndClosingStopsMessages)
{
    ASSERT_TRUE(Command("tramblex", "plug FF01 FF00\narrive C 0 77"));
    ASSERT_NE(0u, m_open(m_window, kHidEvent, 0));
    ASSERT_TRUE(WaitForMessages(3));
    ASSERT_NE(0u, m_open(m_window, kHidEvent, 0));
    ASSERT_TRUE(WaitForMessages(6));
    const DeviceState present[] = {{1, 1, 0, 0xFF01}, {1, 2, 0, 0xFF00}, {1, 0, 0x77, 0x000C}};
    ExpectRecords({present[0], present[1], present[2], present[0], present[1], present[2]});

    m_close(0);
    ASSERT_TRUE(Command("tramblex", "remove 2\npost 0 5 FF01"));
    Settle();
    EXPECT_EQ(6u, g_received.size());
}

TEST_F(TramblexTest, FaultInjectionPostsRecordsWithoutChangingWhatIsPresent)
{
    ASSERT_TRUE(Command("tramblex", "plug FF01"));
    ASSERT_NE(0u, m_open(m_window, kHidEvent, 0));
    ASSERT_TRUE(Command("tramblex", "post 0 9 FF00 3"));
    ASSERT_TRUE(WaitForMessages(2));
    ExpectRecords({{1, 1, 0, 0xFF01}, {0, 9, 3, 0xFF00}});
    BYTE report[264] = {0x07, 0x03, 0x01};
    EXPECT_TRUE(m_write(1, report, 264, 0)) << "the command interface is still present";
}

TEST_F(TramblexTest, FilterOfAnotherDeviceOrAFailingOpenReportsNothing)
{
    ASSERT_TRUE(Command("tramblex", "plug"));
    standin::DeviceFilter other = {0x1234, 0x5678, 1, 1, 12};
    m_setFilter(&other, 0);
    ASSERT_NE(0u, m_open(m_window, kHidEvent, 0));
    Settle();
    EXPECT_TRUE(g_received.empty());

    ASSERT_TRUE(Command("tramblex", "ids 1234 5678"));
    ASSERT_NE(0u, m_open(m_window, kHidEvent, 0));
    ASSERT_TRUE(WaitForMessages(3));

    ASSERT_TRUE(Command("tramblex", "fail open 1"));
    EXPECT_EQ(0u, m_open(m_window, kHidEvent, 0));
    EXPECT_TRUE(LogHas("tramblex", "open hwnd=" + standin::HandleHex(m_window) + " msg=502 result=0"));
}

TEST_F(TramblexTest, ReportCallsGoOnlyToPresentInterfacesOfTheirKindAndAreLogged)
{
    ASSERT_TRUE(Command("tramblex", "plug FF01 FF00"));
    BYTE command[264] = {0x07, 0x03, 0x01};
    BYTE lighting[16] = {0xFF, 0x04, 0x00, 0x00, 0x99, 0x66, 0x33};
    struct Case
    {
        const char* name;
        ReportFn call;
        DWORD id;
        BYTE* bytes;
        DWORD length;
        BOOL result;
        const char* logLine;
    };
    const Case cases[] = {
        {"select profile", m_write, 1, command, 264, TRUE, "write id=1 page=FF01 len=264 result=1 bytes=07 03 01"},
        {"high id bits ignored", m_write, 0x30001, command, 8, TRUE,
         "write id=30001 page=FF01 len=8 result=1 bytes=07 03 01"},
        {"bad length", m_write, 1, command, 16, FALSE, "write id=1 page=FF01 len=16 result=0 bytes=?"},
        {"lighting interface", m_write, 2, command, 264, FALSE, "write id=2 page=FF00 len=264 result=0 bytes=07 03 01"},
        {"absent", m_write, 3, command, 264, FALSE, "write id=3 page=none len=264 result=0 bytes=07 03 01"},
        {"lighting report", m_writeLed, 2, lighting, 16, TRUE,
         "led id=2 page=FF00 len=16 result=1 bytes=FF 04 00 00 99 66 33"},
        {"lighting on command", m_writeLed, 1, lighting, 16, FALSE,
         "led id=1 page=FF01 len=16 result=0 bytes=FF 04 00 00 99 66 33"},
        {"null report", m_writeLed, 2, nullptr, 16, FALSE, "led id=2 page=FF00 len=16 result=0 bytes=null"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, c.call(c.id, c.bytes, c.length, 0));
        EXPECT_TRUE(LogHas("tramblex", c.logLine));
    }
    ASSERT_TRUE(Command("tramblex", "fail led 1"));
    EXPECT_FALSE(m_writeLed(2, lighting, 16, 0));
}

TEST_F(TramblexTest, ReadsAnswerCannedRepliesByCommand)
{
    ASSERT_TRUE(Command("tramblex", "plug FF01\nreply 81 07 81 01 AA\nreply 8A 07 01 00 99 66 33"));

    BYTE profile[264] = {0x07, 0x81, 0x01};
    EXPECT_TRUE(m_read(1, profile, 264, 0));
    const BYTE profileReply[] = {0x07, 0x81, 0x01, 0xAA, 0x00};
    EXPECT_EQ(0, memcmp(profileReply, profile, sizeof(profileReply)));
    EXPECT_TRUE(LogHas("tramblex", "read id=1 page=FF01 len=264 result=1 request=07 81 01 reply=07 81 01 AA"));

    // A query: the 8-byte write names the command, the read that follows gets its answer.
    BYTE query[8] = {0x07, 0x8A, 0x01, 0x00};
    ASSERT_TRUE(m_write(1, query, 8, 0));
    BYTE answer[8] = {0x07, 0x01, 0x00};
    EXPECT_TRUE(m_read(1, answer, 8, 0));
    const BYTE colour[] = {0x07, 0x01, 0x00, 0x99, 0x66, 0x33, 0x00, 0x00};
    EXPECT_EQ(0, memcmp(colour, answer, 8));

    BYTE unknown[264] = {0x07, 0x95, 0x02, 0x00, 0x5A};
    EXPECT_TRUE(m_read(1, unknown, 264, 0));
    EXPECT_EQ(0x5A, unknown[4]) << "without a reply the buffer stays as the request";

    ASSERT_TRUE(Command("tramblex", "fail read 1"));
    BYTE failed[264] = {0x07, 0x81, 0x01};
    EXPECT_FALSE(m_read(1, failed, 264, 0));
    EXPECT_EQ(0, failed[3]);
}

TEST_F(TramblexTest, VersionQueryAndInputReachTheDataCallbackOnTheLibrarysThread)
{
    ASSERT_TRUE(Command("tramblex", "firmware 105\nplug FF01"));
    BYTE version[8] = {0x07, 0x80};
    ASSERT_TRUE(m_write(1, version, 8, 0));
    ASSERT_TRUE(wintest::WaitFor([] { return g_data.Count() >= 1; }));
    ASSERT_TRUE(Command("tramblex", "input 1 07 01 02"));
    ASSERT_TRUE(wintest::WaitFor([] { return g_data.Count() >= 2; }));

    std::vector<DataCall> calls = g_data.Calls();
    EXPECT_EQ((std::vector<BYTE>{0x07, 0x80, 0x00, 0x01, 0x05, 0x00, 0x00, 0x00}), calls[0].bytes);
    EXPECT_EQ((std::vector<BYTE>{0x07, 0x01, 0x02}), calls[1].bytes);
    EXPECT_EQ(1u, calls[1].id);
    EXPECT_NE(GetCurrentThreadId(), calls[0].thread);
    EXPECT_TRUE(LogHas("tramblex", "data id=1 len=3 bytes=07 01 02"));
}

TEST_F(TramblexTest, RefusedCommandsAreLoggedAndChangeNothing)
{
    const char* refused[] = {"plug ZZ", "remove 9", "arrive FF01", "fail open 2", "firmware 10000", "reply", "wobble"};
    for (const char* line : refused) {
        SCOPED_TRACE(line);
        ASSERT_TRUE(Command("tramblex", line));
        EXPECT_TRUE(LogHas("tramblex", std::string("error ") + line));
    }
    EXPECT_EQ(0, m_firmware(0));
    ASSERT_NE(0u, m_open(m_window, kHidEvent, 0));
    Settle();
    EXPECT_TRUE(g_received.empty());
}

TEST_F(TramblexTest, PresentStateIsKeptForTheNextProcess)
{
    ASSERT_TRUE(Command("tramblex", "firmware 201\nplug FF01 FF00"));
    EXPECT_EQ(0u, standin_test::RunChildTest("TramblexTest.DISABLED_ChildSeesTheHeadsetAsLeft"));
}

// Run by the test above in a new process: the library starts from the state file.
TEST_F(TramblexTest, DISABLED_ChildSeesTheHeadsetAsLeft)
{
    EXPECT_EQ(0x0201, m_firmware(0));
    ASSERT_NE(0u, m_open(m_window, kHidEvent, 0));
    ASSERT_TRUE(WaitForMessages(2));
    ExpectRecords({{1, 1, 0, 0xFF01}, {1, 2, 0, 0xFF00}});
}

}  // namespace
