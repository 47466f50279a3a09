// Quessa.dll stand-in: the USB access library's seven calls over one simulated device, every call
// logged; input reports and the feature answer come from commands.
#include "outside/StandIn.h"
#include "outside/control/InjectedFailures.h"
#include "outside/control/StandInLibrary.h"
#include "outside/control/StandInText.h"

#include <deque>

using namespace standin;

namespace {

constexpr UINT_PTR kDeviceHandle = 0x5101;

enum class UsbCall
{
    Open,
    Read,
    GetFeature
};
constexpr CInjectedFailures<UsbCall>::Name kCallNames[] = {
    {"open", UsbCall::Open},
    {"read", UsbCall::Read},
    {"getfeature", UsbCall::GetFeature},
};

struct Library : StandInLibrary
{
    Library() : StandInLibrary("quessa") { inputReady = CreateEventW(NULL, TRUE, FALSE, NULL); }

    HANDLE inputReady;  // set while input is queued or the device was closed
    bool open = false;
    CInjectedFailures<UsbCall> fails{kCallNames};
    std::deque<std::vector<BYTE>> input;
    std::vector<BYTE> feature = {0x07};
};

Library& Lib()
{
    return TheLibrary<Library>();
}

using CLock = CLibraryLock<Library>;

bool RunCommand(const std::string& line)
{
    Library& lib = Lib();
    std::vector<std::string> words = SplitWords(line);
    std::vector<BYTE> bytes;
    if (words.size() >= 2 && words[0] == "input" && ParseBytes(words, 1, &bytes)) {
        lib.input.push_back(bytes);
        SetEvent(lib.inputReady);
        return true;
    }
    if (words.size() == 1 && words[0] == "reset") {
        lib.input.clear();
        lib.feature = {0x07};
        lib.fails.Clear();
        if (lib.open)
            ResetEvent(lib.inputReady);
        return true;
    }
    if (words.size() >= 2 && words[0] == "feature" && ParseBytes(words, 1, &bytes)) {
        lib.feature = bytes;
        return true;
    }
    return lib.fails.Run(words);
}

void TakeCommands()
{
    Lib().channel.TakeCommands(RunCommand);
}

void Tick()
{
    CLock lock;
    TakeCommands();
}

void EnsureStarted()
{
    CLock lock;
    Lib().StartOnce(nullptr, TakeCommands, Tick);
}

bool IsDevice(HANDLE handle)
{
    return Lib().open && reinterpret_cast<UINT_PTR>(handle) == kDeviceHandle;
}

// A report to the device (call names it in the log): accepted by the open device and logged; its bytes
// change nothing.
BOOL Send(const char* call, HANDLE handle, const BYTE* buffer, DWORD length)
{
    EnsureStarted();
    CLock lock;
    BOOL ok = IsDevice(handle) && buffer;
    Lib().channel.Log(std::string(call) + " handle=" + HandleHex(handle) + " len=" + std::to_string(length) + " result="
                      + Hex(ok) + " bytes=" + (buffer ? FormatBytes(buffer, length) : std::string("null")));
    return ok;
}

}  // namespace

extern "C" {

BOOL __cdecl InitUSB(void)
{
    EnsureStarted();
    Lib().channel.Log("init");
    return TRUE;
}

HANDLE __cdecl OpenUSB(DWORD vendorId, DWORD productId, DWORD index)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    HANDLE handle = NULL;
    if (!lib.fails.Fails(UsbCall::Open)) {
        lib.open = true;
        handle = reinterpret_cast<HANDLE>(kDeviceHandle);
    }
    lib.channel.Log("open vid=" + Hex(vendorId) + " pid=" + Hex(productId) + " index=" + std::to_string(index)
                    + " result=" + HandleHex(handle));
    return handle;
}

BOOL __cdecl CloseUSB(HANDLE handle)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    BOOL ok = IsDevice(handle);
    if (ok) {
        lib.open = false;
        SetEvent(lib.inputReady);  // a waiting ReadUSB returns
    }
    lib.channel.Log("close handle=" + HandleHex(handle));
    return ok;
}

BOOL __cdecl WriteUSB(HANDLE handle, const BYTE* buffer, DWORD length)
{
    return Send("write", handle, buffer, length);
}

BOOL __cdecl SetFeature(HANDLE handle, const BYTE* buffer, DWORD length)
{
    return Send("setfeature", handle, buffer, length);
}

// Waits up to timeoutMs (INFINITE for -1) for a queued input report; the overlapped record is not used,
// the call completes before it returns.
BOOL __cdecl ReadUSB(HANDLE handle, BYTE* buffer, DWORD* length, OVERLAPPED* /*overlapped*/, DWORD timeoutMs)
{
    EnsureStarted();
    Library& lib = Lib();
    {
        CLock lock;
        if (!IsDevice(handle)) {
            lib.channel.Log("read handle=" + HandleHex(handle) + " len=0 result=0 bytes=");
            return FALSE;
        }
        lib.channel.Log("wait handle=" + HandleHex(handle) + " timeout=" + Hex(timeoutMs));
    }
    WaitForSingleObject(lib.inputReady, timeoutMs);
    CLock lock;
    BOOL ok = IsDevice(handle) && buffer && length && !lib.fails.Fails(UsbCall::Read) && !lib.input.empty();
    DWORD got = 0;
    if (ok) {
        std::vector<BYTE> report = lib.input.front();
        lib.input.pop_front();
        got = static_cast<DWORD>(report.size()) < *length ? static_cast<DWORD>(report.size()) : *length;
        CopyMemory(buffer, report.data(), got);
        *length = got;
    }
    if (lib.input.empty() && lib.open)
        ResetEvent(lib.inputReady);
    lib.channel.Log("read handle=" + HandleHex(handle) + " len=" + std::to_string(got) + " result=" + Hex(ok)
                    + " bytes=" + (ok ? FormatBytes(buffer, got) : std::string()));
    return ok;
}

BOOL __cdecl GetFeature(HANDLE handle, BYTE* buffer, DWORD length)
{
    EnsureStarted();
    CLock lock;
    Library& lib = Lib();
    BOOL ok = IsDevice(handle) && buffer && length >= 1 && !lib.fails.Fails(UsbCall::GetFeature);
    if (ok) {
        BYTE id = buffer[0];
        ZeroMemory(buffer, length);
        for (size_t i = 0; i < lib.feature.size() && i < length; ++i)
            buffer[i] = lib.feature[i];
        buffer[0] = id;
    }
    lib.channel.Log("getfeature handle=" + HandleHex(handle) + " len=" + std::to_string(length) + " result=" + Hex(ok)
                    + " bytes=" + (ok ? FormatBytes(buffer, length) : std::string()));
    return ok;
}

}  // extern "C"
