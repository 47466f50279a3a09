// Tramblex.dll stand-in: the headset's HID interfaces, their arrival and removal as posted window
// messages, and the report calls, all logged. Exported by ordinal only (Tramblex.def).
#include "outside/StandIn.h"
#include "outside/control/StandInLibrary.h"
#include "outside/control/StandInText.h"
#include "outside/tramblex/SimulatedHeadset.h"

#include <map>

using namespace standin;

typedef void(CALLBACK* TramblexDataCallback)(DWORD id, BYTE* buffer, DWORD length);

namespace {

constexpr DWORD kCommandPage = 0xFF01;
constexpr DWORD kLightingPage = 0xFF00;
constexpr DWORD kCommandReportShort = 8;
constexpr DWORD kCommandReportLong = 264;
constexpr DWORD kLightingReport = 16;
constexpr DWORD kMonitorHandle = 0x7B01;
// Posted records stay valid until this many later events have been posted.
constexpr size_t kRecordRing = 1024;

struct Library : StandInLibrary
{
    Library() : StandInLibrary("tramblex") {}

    CSimulatedHeadset headset;
    bool open = false;
    HWND window = NULL;
    UINT message = 0;
    bool filterSet = false;
    DeviceFilter filter = {};
    TramblexDataCallback callback = nullptr;
    std::map<DWORD, BYTE> lastQuery;  // low 16 bits of the id -> command of its last 8-byte write
    std::vector<HeadsetInput> pendingInput;
    DeviceState records[kRecordRing] = {};
    size_t nextRecord = 0;
};

Library& Lib()
{
    return TheLibrary<Library>();
}

using CLock = CLibraryLock<Library>;

bool FilterMatches()
{
    Library& lib = Lib();
    return !lib.filterSet
        || (lib.filter.vendorId == lib.headset.VendorId() && lib.filter.productId == lib.headset.ProductId());
}

// Called with the lock held.
void Post(const DeviceState& state)
{
    Library& lib = Lib();
    if (!lib.open || !FilterMatches())
        return;
    DeviceState* record = &lib.records[lib.nextRecord];
    lib.nextRecord = (lib.nextRecord + 1) % kRecordRing;
    *record = state;
    BOOL posted = PostMessageW(lib.window, lib.message, 1, reinterpret_cast<LPARAM>(record));
    lib.channel.Log("post hwnd=" + HandleHex(lib.window) + " msg=" + Hex(lib.message) + " event=" + Hex(state.dwEvent)
                    + " id=" + Hex(state.dwDeviceID) + " page=" + Hex(state.dwUsagePage)
                    + " res=" + Hex(state.dwReserved) + (posted ? "" : " failed"));
}

// Called with the lock held; the callback runs on the library's thread when it has one.
void DeliverInput()
{
    Library& lib = Lib();
    std::vector<HeadsetInput> input;
    input.swap(lib.pendingInput);
    for (HeadsetInput& each : input) {
        if (!lib.callback)
            continue;
        lib.channel.Log("data id=" + Hex(each.id) + " len=" + std::to_string(each.bytes.size())
                        + " bytes=" + FormatBytes(each.bytes.data(), each.bytes.size()));
        lib.callback(each.id, each.bytes.data(), static_cast<DWORD>(each.bytes.size()));
    }
}

void RunCommands()
{
    Library& lib = Lib();
    bool changed = lib.channel.TakeCommands([&](const std::string& line) {
        std::vector<DeviceState> events;
        if (!lib.headset.Run(line, &events, &lib.pendingInput))
            return false;
        for (const DeviceState& state : events)
            Post(state);
        return true;
    });
    if (changed)
        lib.channel.SaveState(lib.headset.StateLines());
}

void Tick()
{
    CLock lock;
    RunCommands();
    DeliverInput();
}

// Every export starts here: the state and pending commands are taken at the first call.
void EnsureStarted()
{
    CLock lock;
    Library& lib = Lib();
    std::vector<DeviceState> ignored;
    std::vector<HeadsetInput> noInput;
    auto restore = [&](const std::string& line) { lib.headset.Run(line, &ignored, &noInput); };
    // Without a folder there is no state and no command: the headset is plugged.
    if (lib.StartOnce(restore, RunCommands, Tick) && !lib.channel.HasFolder())
        restore("plug");
}

// The present interface of the given kind for a report call, or null.
const DeviceState* Target(DWORD id, DWORD page)
{
    const DeviceState* state = Lib().headset.Find(id);
    return state && (state->dwUsagePage & 0xFFFF) == page ? state : nullptr;
}

// The report's bytes for the log; a call with a length it refuses is not read from.
std::string Bytes(const BYTE* report, DWORD length, bool lengthOk)
{
    if (!report)
        return "null";
    return lengthOk ? FormatBytes(report, length) : std::string("?");
}

std::string Head(const char* call, DWORD id, DWORD length, BOOL result)
{
    const DeviceState* state = Lib().headset.Find(id);
    return std::string(call) + " id=" + Hex(id) + " page=" + (state ? Hex(state->dwUsagePage) : std::string("none"))
        + " len=" + std::to_string(length) + " result=" + Hex(result);
}

}  // namespace

extern "C" {

DWORD __cdecl TramblexOpen(HWND window, UINT message, DWORD /*reserved*/)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    RunCommands();
    DWORD result = lib.headset.Fails(HeadsetCall::Open) ? 0 : kMonitorHandle;
    lib.channel.Log("open hwnd=" + HandleHex(window) + " msg=" + Hex(message) + " result=" + Hex(result));
    if (result == 0)
        return 0;
    lib.open = true;
    lib.window = window;
    lib.message = message;
    // Opening announces every interface already present, as a fresh enumeration would.
    for (const DeviceState& state : lib.headset.Present())
        Post(state);
    return result;
}

DWORD __cdecl TramblexClose(DWORD /*reserved*/)
{
    EnsureStarted();
    CLock lock;
    Lib().open = false;
    Lib().channel.Log("close");
    return 1;
}

DWORD __cdecl TramblexSetDeviceFilter(const DeviceFilter* filter, DWORD /*reserved*/)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    lib.filterSet = filter != nullptr;
    if (filter) {
        lib.filter = *filter;
        lib.channel.Log("filter vid=" + Hex(filter->vendorId) + " pid=" + Hex(filter->productId) + " " + Hex(filter->a)
                        + " " + Hex(filter->b) + " " + Hex(filter->c));
    } else {
        lib.channel.Log("filter none");
    }
    return 1;
}

DWORD __cdecl TramblexSetDataCallback(TramblexDataCallback callback, DWORD /*reserved*/)
{
    EnsureStarted();
    CLock lock;
    Lib().callback = callback;
    Lib().channel.Log(callback ? "datacallback set" : "datacallback cleared");
    return 1;
}

BOOL __cdecl TramblexWriteReport(DWORD id, const BYTE* report, DWORD length, DWORD /*reserved*/)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    bool lengthOk = length == kCommandReportShort || length == kCommandReportLong;
    BOOL ok = report && lengthOk && Target(id, kCommandPage) && !lib.headset.Fails(HeadsetCall::Write);
    lib.channel.Log(Head("write", id, length, ok) + " bytes=" + Bytes(report, length, lengthOk));
    if (!ok)
        return FALSE;
    if (length == kCommandReportShort) {
        lib.lastQuery[id & 0xFFFF] = report[1];
        if (report[1] == 0x80) {
            const std::vector<BYTE>* canned = lib.headset.Reply(0x80);
            WORD firmware = lib.headset.Firmware();
            std::vector<BYTE> answer = {0x07, 0x80, 0x00, static_cast<BYTE>(firmware >> 8), static_cast<BYTE>(firmware),
                                        0,    0,    0};
            if (canned) {
                answer.assign(kCommandReportShort, 0);
                for (size_t i = 0; i < canned->size() && i < answer.size(); ++i)
                    answer[i] = (*canned)[i];
            }
            lib.pendingInput.push_back(HeadsetInput{id, answer});
            if (!lib.channel.HasFolder())
                DeliverInput();
        }
    }
    return TRUE;
}

BOOL __cdecl TramblexReadReport(DWORD id, BYTE* report, DWORD length, DWORD /*reserved*/)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    bool lengthOk = length == kCommandReportShort || length == kCommandReportLong;
    BOOL ok = report && lengthOk && Target(id, kCommandPage) && !lib.headset.Fails(HeadsetCall::Read);
    std::string request = Bytes(report, length, lengthOk);
    if (ok) {
        BYTE command = report[1];
        auto query = lib.lastQuery.find(id & 0xFFFF);
        if (length == kCommandReportShort && query != lib.lastQuery.end())
            command = query->second;
        if (const std::vector<BYTE>* canned = lib.headset.Reply(command)) {
            ZeroMemory(report, length);
            for (size_t i = 0; i < canned->size() && i < length; ++i)
                report[i] = (*canned)[i];
        }
    }
    lib.channel.Log(Head("read", id, length, ok) + " request=" + request
                    + " reply=" + (ok ? FormatBytes(report, length) : std::string()));
    return ok;
}

BOOL __cdecl TramblexWriteLedReport(DWORD id, const BYTE* report, DWORD length, DWORD /*reserved*/)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    bool lengthOk = length == kLightingReport;
    BOOL ok = report && lengthOk && Target(id, kLightingPage) && !lib.headset.Fails(HeadsetCall::Led);
    lib.channel.Log(Head("led", id, length, ok) + " bytes=" + Bytes(report, length, lengthOk));
    return ok;
}

WORD __cdecl TramblexGetFirmwareVersion(DWORD /*reserved*/)
{
    EnsureStarted();
    CLock lock;
    WORD version = Lib().headset.Firmware();
    Lib().channel.Log("firmware result=" + Hex(version));
    return version;
}

}  // extern "C"
