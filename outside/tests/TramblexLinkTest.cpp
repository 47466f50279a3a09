// Tramblex.dll linked at load time through its import library, as the service links it: each name
// reaches the call of its ordinal.
#include "outside/tests/StandInTestFolder.h"
#include "tools/wintest/WinTest.h"

#include <gtest/gtest.h>

#include <functional>

typedef void(CALLBACK* TramblexDataCallback)(DWORD id, BYTE* buffer, DWORD length);

extern "C" {
DWORD __cdecl TramblexOpen(HWND window, UINT message, DWORD reserved);
DWORD __cdecl TramblexClose(DWORD reserved);
DWORD __cdecl TramblexSetDeviceFilter(const standin::DeviceFilter* filter, DWORD reserved);
DWORD __cdecl TramblexSetDataCallback(TramblexDataCallback callback, DWORD reserved);
BOOL __cdecl TramblexWriteReport(DWORD id, const BYTE* report, DWORD length, DWORD reserved);
BOOL __cdecl TramblexReadReport(DWORD id, BYTE* report, DWORD length, DWORD reserved);
BOOL __cdecl TramblexWriteLedReport(DWORD id, const BYTE* report, DWORD length, DWORD reserved);
WORD __cdecl TramblexGetFirmwareVersion(DWORD reserved);
}

namespace {

void CALLBACK IgnoreData(DWORD, BYTE*, DWORD) {}

TEST(TramblexLinkTest, EachImportedNameReachesItsCall)
{
    BYTE report[264] = {0x07, 0x03, 0x01};
    standin::DeviceFilter filter = {0xAB, 0xCD, 1, 1, 12};
    struct Case
    {
        const char* name;
        std::function<void()> call;
        const char* logLine;
    };
    const Case cases[] = {
        {"SetDeviceFilter", [&] { TramblexSetDeviceFilter(&filter, 0); }, "filter vid=AB pid=CD 1 1 C"},
        {"SetDataCallback", [] { TramblexSetDataCallback(IgnoreData, 0); }, "datacallback set"},
        {"Open", [] { TramblexOpen(NULL, 0x502, 0); }, "open hwnd=0 msg=502 result=7B01"},
        {"Close", [] { TramblexClose(0); }, "close"},
        {"WriteReport", [&] { TramblexWriteReport(7, report, 264, 0); },
         "write id=7 page=none len=264 result=0 bytes=07 03 01"},
        {"ReadReport", [&] { TramblexReadReport(7, report, 8, 0); },
         "read id=7 page=none len=8 result=0 request=07 03 01 reply="},
        {"WriteLedReport", [&] { TramblexWriteLedReport(7, report, 16, 0); },
         "led id=7 page=none len=16 result=0 bytes=07 03 01"},
        {"GetFirmwareVersion", [] { TramblexGetFirmwareVersion(0); }, "firmware result=0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.call();
        EXPECT_TRUE(standin_test::LogHas("tramblex", c.logLine));
    }
    TramblexSetDataCallback(nullptr, 0);
}

}  // namespace
