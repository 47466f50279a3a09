// Zembrol.dll stand-in, loaded from the program folder's "SDK\x64\vista\" and bound by name as the
// service binds it: device list, property sets and gets in machine form and text, errors, the change
// callbacks for the library's own sets and for changes from outside, and the log.
#include "outside/control/StandInText.h"
#include "outside/tests/StandInTestFolder.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using standin::ConfDeviceRecord;
using standin_test::Bind;
using standin_test::Command;
using standin_test::LogHas;

typedef void(CALLBACK* ChangeCallback)(DWORD, DWORD, DWORD, DWORD);
typedef int(WINAPI* InitFn)();
typedef int(WINAPI* CountFn)(int, int*);
typedef int(WINAPI* ByIdFn)(int, int, ConfDeviceRecord*);
typedef int(WINAPI* PropertyFn)(ConfDeviceRecord, const WCHAR*, void**, void**, int);
typedef int(WINAPI* RegisterFn)(ChangeCallback, DWORD);

const ConfDeviceRecord kRender = {1, 1, 0, 1};
const ConfDeviceRecord kCapture = {2, 2, 0, 1};

struct Notice
{
    DWORD thread;
    DWORD a, b, c, d;
};
standin_test::CCallRecord<Notice> g_notices;

void CALLBACK OnChange(DWORD a, DWORD b, DWORD c, DWORD d)
{
    g_notices.Add(Notice{GetCurrentThreadId(), a, b, c, d});
}

class ZembrolTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        s_module = LoadLibraryW((wintest::ProgramFolder() + L"SDK\\x64\\vista\\Zembrol.dll").c_str());
    }

    void SetUp() override
    {
        ASSERT_TRUE(s_module);
        m_init = Bind<InitFn>(s_module, "ConfLibInit");
        m_createList = Bind<InitFn>(s_module, "CreateDeviceList");
        m_count = Bind<CountFn>(s_module, "GetDeviceCount");
        m_byId = Bind<ByIdFn>(s_module, "GetDeviceById");
        m_property = Bind<PropertyFn>(s_module, "PropertyControl");
        m_register = Bind<RegisterFn>(s_module, "RegisterCallbackFunction");
        ASSERT_TRUE(m_init && m_createList && m_count && m_byId && m_property && m_register);
        m_init();
        ASSERT_TRUE(Command("zembrol", "reset"));
        m_createList();
        if (!s_registered) {
            m_register(OnChange, 0);
            s_registered = true;
        }
        g_notices.Clear();
    }

    int SetInt(const ConfDeviceRecord& device, const WCHAR* name, INT32 value, std::vector<INT32> channel = {})
    {
        ZeroMemory(m_value, sizeof(m_value));
        std::memcpy(m_value, &value, sizeof(value));
        return Call(device, name, channel, 1);
    }

    int SetFloat(const ConfDeviceRecord& device, const WCHAR* name, float value, std::vector<INT32> channel = {})
    {
        ZeroMemory(m_value, sizeof(m_value));
        std::memcpy(m_value, &value, sizeof(value));
        return Call(device, name, channel, 1);
    }

    // The value text read back, or "result N" when the get failed.
    std::wstring Get(const ConfDeviceRecord& device, const WCHAR* name, std::vector<INT32> channel = {})
    {
        ZeroMemory(m_value, sizeof(m_value));
        int result = Call(device, name, channel, 0);
        if (result != 0)
            return L"result " + std::to_wstring(result);
        return std::wstring(reinterpret_cast<const WCHAR*>(m_value));
    }

    int Call(const ConfDeviceRecord& device, const WCHAR* name, std::vector<INT32> channel, int set)
    {
        void* value = m_value;
        void* channelData = channel.empty() ? nullptr : channel.data();
        return m_property(device, name, &value, channel.empty() ? nullptr : &channelData, set);
    }

    static HMODULE s_module;
    static bool s_registered;
    BYTE m_value[1024] = {};
    InitFn m_init = nullptr;
    InitFn m_createList = nullptr;
    CountFn m_count = nullptr;
    ByIdFn m_byId = nullptr;
    PropertyFn m_property = nullptr;
    RegisterFn m_register = nullptr;
};

HMODULE ZembrolTest::s_module = NULL;
bool ZembrolTest::s_registered = false;

TEST_F(ZembrolTest, ListsTheRenderAndCaptureDevicesTakenAtCreateDeviceList)
{
    int count = -1;
    EXPECT_EQ(0, m_count(0, &count));
    EXPECT_EQ(1, count);
    ConfDeviceRecord record = {};
    ASSERT_EQ(0, m_byId(0, 0, &record));
    EXPECT_EQ(0, memcmp(&kRender, &record, sizeof(record)));
    ASSERT_EQ(0, m_byId(1, 0, &record));
    EXPECT_EQ(0, memcmp(&kCapture, &record, sizeof(record)));
    EXPECT_NE(0, m_byId(0, 1, &record));
    EXPECT_TRUE(LogHas("zembrol", "byid kind=1 index=0 result=0 record=2 2 0 1"));

    ASSERT_TRUE(Command("zembrol", "devices none\ndevice render 5 7 0 1\ndevice render 6 4 0 1"));
    EXPECT_EQ(0, m_count(0, &count));
    EXPECT_EQ(1, count) << "the list changes only at CreateDeviceList";
    m_createList();
    EXPECT_EQ(0, m_count(0, &count));
    EXPECT_EQ(2, count);
    ASSERT_EQ(0, m_byId(0, 1, &record));
    EXPECT_EQ(4u, record.dwType);
    EXPECT_NE(0, m_count(1, &count)) << "no capture device is an error code";
    EXPECT_EQ(0, count);
    EXPECT_TRUE(LogHas("zembrol", "count kind=1 count=0 result=1"));
}

TEST_F(ZembrolTest, SetsInMachineFormReadBackAsTextPerChannel)
{
    EXPECT_EQ(0, SetInt(kRender, L"VirtualSurroundEffectControl", 1, {4, -1, 0}));
    EXPECT_EQ(0, SetInt(kRender, L"VirtualSurroundEffectControl", 0, {4, 1, 0}));
    EXPECT_EQ(0, SetInt(kRender, L"EQ_Slider3", -5));
    EXPECT_EQ(0, SetFloat(kCapture, L"VolumeScalarControl", 0.7f, {-1}));
    EXPECT_EQ(0, SetFloat(kCapture, L"AAVolumeScalarControl", 0.0f, {1}));

    struct Case
    {
        const ConfDeviceRecord* device;
        const WCHAR* name;
        std::vector<INT32> channel;
        const WCHAR* text;
    };
    const Case cases[] = {
        {&kRender, L"VirtualSurroundEffectControl", {4, -1, 0}, L"1"},
        {&kRender, L"VirtualSurroundEffectControl", {4, 1, 0}, L"0"},
        {&kRender, L"VirtualSurroundEffectControl", {4, 0, 0}, L"0"},
        {&kRender, L"EQ_Slider3", {}, L"-5"},
        {&kRender, L"EQ_Slider4", {}, L"0"},
        {&kCapture, L"VolumeScalarControl", {-1}, L"0.7"},
        {&kRender, L"VolumeScalarControl", {-1}, L"1"},
        {&kCapture, L"AAVolumeScalarControl", {1}, L"0"},
        {&kCapture, L"AAVolumeScalarControl", {0}, L"1"},
        {&kCapture, L"AAVolumeScalarControl", {}, L"1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(standin::Utf8(c.name));
        EXPECT_EQ(std::wstring(c.text), Get(*c.device, c.name, c.channel));
    }
    EXPECT_TRUE(LogHas("zembrol", "set device=1 name=EQ_Slider3 channel=none value=-5 result=0"));
    EXPECT_TRUE(LogHas("zembrol", "set device=2 name=VolumeScalarControl channel=-1 value=0.7 result=0"));
    EXPECT_TRUE(LogHas("zembrol", "get device=2 name=AAVolumeScalarControl channel=0 value=1 result=0"));
}

TEST_F(ZembrolTest, RefusesUnknownDevicesNamesAndBadChannelData)
{
    const ConfDeviceRecord zeroed = {};
    struct Case
    {
        const char* name;
        const ConfDeviceRecord* device;
        const WCHAR* property;
        std::vector<INT32> channel;
        int result;
    };
    const Case cases[] = {
        {"record never chosen", &zeroed, L"Enable_EQ_GFX", {}, 2},
        {"unknown name", &kRender, L"EQ_Slider11", {}, 3},
        {"capture property on render", &kRender, L"Enable_ENC_LFX", {}, 3},
        {"surround without its tag", &kRender, L"VirtualSurroundEffectControl", {3, -1, 0}, 4},
        {"channel out of range", &kCapture, L"VolumeScalarControl", {2}, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.result, SetInt(*c.device, c.property, 1, c.channel));
        EXPECT_EQ(L"result " + std::to_wstring(c.result), Get(*c.device, c.property, c.channel));
    }
    void* noBuffer = nullptr;
    EXPECT_EQ(5, m_property(kRender, L"Enable_EQ_GFX", &noBuffer, nullptr, 0));
    ASSERT_TRUE(Command("zembrol", "fail get 1"));
    EXPECT_EQ(L"result 6", Get(kRender, L"Enable_EQ_GFX"));
    EXPECT_EQ(0, SetInt(kRender, L"Enable_EQ_GFX", 1));
    EXPECT_TRUE(LogHas("zembrol", "get device=1 name=Enable_EQ_GFX channel=none value= result=6"));
}

TEST_F(ZembrolTest, CallbacksReportOwnSetsAsEchoesAndOutsideChangesFromTheLibrarysThread)
{
    ASSERT_EQ(0, SetInt(kCapture, L"AAMuteControl", 1));
    std::vector<Notice> notices = g_notices.Calls();
    ASSERT_EQ(1u, notices.size());
    EXPECT_EQ(2u, notices[0].a);
    EXPECT_EQ(1u, notices[0].c);
    EXPECT_EQ(0x80u, notices[0].d);

    ASSERT_TRUE(Command("zembrol", "set capture VolumeScalarControl -1 0.29\nset render EQ_Slider2 -1 -5"));
    notices = g_notices.Calls();
    ASSERT_EQ(3u, notices.size());
    EXPECT_EQ(2u, notices[1].a);
    EXPECT_EQ(0u, notices[1].c);
    EXPECT_EQ(0u, notices[1].d);
    EXPECT_EQ(1u, notices[2].a);
    EXPECT_EQ(2u, notices[2].c);
    EXPECT_NE(GetCurrentThreadId(), notices[1].thread);
    EXPECT_EQ(L"0.29", Get(kCapture, L"VolumeScalarControl", {-1}));
    EXPECT_EQ(L"-5", Get(kRender, L"EQ_Slider2"));

    ASSERT_TRUE(Command("zembrol", "callback 1 0 3 0"));
    notices = g_notices.Calls();
    ASSERT_EQ(4u, notices.size());
    EXPECT_EQ(3u, notices[3].c);
    EXPECT_TRUE(LogHas("zembrol", "notify a=1 b=0 c=3 d=0"));
}

TEST_F(ZembrolTest, UnterminatedAnswersFillTheWholeValueBuffer)
{
    ASSERT_TRUE(Command("zembrol", "unterminated 1\nset capture MuteControl -1 1"));
    void* value = m_value;
    FillMemory(m_value, sizeof(m_value), 0xCC);
    ASSERT_EQ(0, m_property(kCapture, L"MuteControl", &value, nullptr, 0));
    const WCHAR* text = reinterpret_cast<const WCHAR*>(m_value);
    EXPECT_EQ(L'1', text[0]);
    for (int i = 1; i < 512; ++i)
        ASSERT_EQ(L' ', text[i]) << i;
}

}  // namespace
