// The service window under any sequence of the messages other programs send it; each record
// (public/fuzz/MessageRecord.h) takes its message from the table below and is sent, so its handler runs
// inside the input. The program sits in the service's folder beside the stand-ins: the window is made once,
// by the first input on the driver's worker thread, with a fresh stand-in folder, shrunk pauses and the
// simulated headset plugged. After each input the stand-in configuration library's log is read from where
// the last input left it: a property set to a value the page never sends traps.
#include "outside/StandIn.h"
#include "pelkohid_win8/Pause.h"
#include "pelkohid_win8/PelkohidDlg.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/ServiceMessages.h"
#include "public/ProgramMessages.h"
#include "public/fuzz/MessageSending.h"
#include "tools/wintest/TempFiles.h"
#include "tools/wintest/WinTest.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Left out: WM_WTSSESSION_CHANGE (a console connect starts the tray program) and WM_KALVOR_HID_EVENT (its
// lParam is a record of the HID library in this process). The registered message's number is put in at start.
UINT g_messages[] = {
    WM_KALVOR_SET_EQ_BAND,
    WM_KALVOR_SET_MIC_LEVEL,
    WM_KALVOR_SET_MONITOR_LEVEL,
    WM_KALVOR_SET_SURROUND,
    WM_KALVOR_SET_NOISE_CANCEL,
    WM_KALVOR_SET_MONITOR_MUTE,
    WM_KALVOR_QUERY_AUDIO_STATE,
    WM_KALVOR_SET_VOLUME,
    WM_KALVOR_SET_LIGHTING,
    WM_KALVOR_RELOAD_PROFILE,
    WM_KALVOR_APPLY_PROFILE,
    0 /* KALVOR_DEV_SYNC */,
    WM_DEVICECHANGE,
    WM_KALVOR_DEVICE_PLUG,
    WM_KALVOR_RESERVED_0504,
    WM_KALVOR_COMMIT_PROFILE,
    WM_KALVOR_EQ_ENABLE,
    WM_KALVOR_INPUT_REPORT,
    WM_KALVOR_DRIVER_CHANGED,
    WM_KALVOR_EQ_CHANGED,
};
constexpr size_t kMessageCount = sizeof(g_messages) / sizeof(g_messages[0]);
constexpr size_t kDevSyncEntry = 11;

constexpr int kBandSteps = 20;  // the page's steps 0..40 reach the driver as 20..-20

// The stand-in folder and the part of the configuration library's log already checked; the end of the
// program closes the tray the window started and removes what the run left.
struct Run
{
    std::wstring folder;
    LONGLONG logRead = 0;
    std::string partLine;

    ~Run()
    {
        PostToWindowTitled(TITLE_TRAY, WM_CLOSE);
        wintest::CleanSystemState();
        if (!folder.empty())
            wintest::RemoveTree(folder);
    }
};

Run g_run;

bool StartsWith(const std::string& line, const char* prefix)
{
    return line.compare(0, strlen(prefix), prefix) == 0;
}

// The text after " key=" up to the next space.
std::string Field(const std::string& line, const char* key)
{
    const std::string marker = std::string(" ") + key + "=";
    const size_t at = line.find(marker);
    if (at == std::string::npos)
        return std::string();
    const size_t start = at + marker.size();
    return line.substr(start, line.find(' ', start) - start);
}

bool WholeIn(const std::string& text, long low, long high)
{
    char* end = nullptr;
    const long value = strtol(text.c_str(), &end, 10);
    return !text.empty() && *end == 0 && value >= low && value <= high;
}

// A set the page's messages can make: bands 1..10 with steps flat-0..40, level scalars 0..1.
bool PageCouldSet(const std::string& line)
{
    const std::string name = Field(line, "name");
    const std::string value = Field(line, "value");
    if (StartsWith(name, "EQ_"))
        return StartsWith(name, "EQ_Slider") && WholeIn(name.substr(9), 1, 10)
            && WholeIn(value, -kBandSteps, kBandSteps);
    if (name == "VolumeScalarControl" || name == "AAVolumeScalarControl") {
        char* end = nullptr;
        const double scalar = strtod(value.c_str(), &end);
        return !value.empty() && *end == 0 && scalar >= 0.0 && scalar <= 1.0;
    }
    return true;
}

void CheckPropertySets()
{
    HANDLE file = CreateFileW((g_run.folder + L"zembrol.log").c_str(), GENERIC_READ,
                              FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    LARGE_INTEGER at = {};
    at.QuadPart = g_run.logRead;
    SetFilePointerEx(file, at, nullptr, FILE_BEGIN);
    std::string text = g_run.partLine;
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof(buffer), &got, nullptr) && got > 0) {
        text.append(buffer, got);
        g_run.logRead += got;
    }
    CloseHandle(file);
    size_t start = 0;
    for (size_t end = text.find('\n'); end != std::string::npos; end = text.find('\n', start)) {
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (StartsWith(line, "set ") && !PageCouldSet(line))
            __builtin_trap();
        start = end + 1;
    }
    g_run.partLine = text.substr(start);
}

CPelkohidDlg* StartService()
{
    wintest::CleanSystemState();
    g_run.folder = standin::UseFreshFolder();
    if (g_run.folder.empty())
        std::abort();
    SetEnvironmentVariableW(PAUSE_SCALE_VARIABLE, L"1");
    SetProgramFolder();
    // Taken at the library's first call, when the window opens monitoring.
    if (!standin::WriteCommand(g_run.folder, "tramblex", "plug"))
        std::abort();
    g_messages[kDevSyncEntry] = RegisterWindowMessageW(MESSAGE_NAME_DEV_SYNC);
    auto* service = new CPelkohidDlg;
    if (!service->Create())
        std::abort();
    DispatchWaitingMessages();
    CheckPropertySets();
    return service;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static CPelkohidDlg* service = StartService();
    SendMessageRecords(service->m_hWnd, g_messages, kMessageCount, bytes, size);
    if (!::IsWindow(service->m_hWnd))
        std::abort();  // the window ended under the messages
    CheckPropertySets();
    return 0;
}
