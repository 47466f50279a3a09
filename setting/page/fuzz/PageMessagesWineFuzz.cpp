// The settings page under any sequence of the messages the service, the launcher and its own sliders send it;
// each record (public/fuzz/MessageRecord.h) takes its message from the table below. The page is made once, by the
// first input on the driver's worker thread, under a host window of its own with a data folder in which the
// headset is plugged; no service window exists, so its posts go nowhere.
#include "public/ProgramMessages.h"
#include "public/fuzz/MessageSending.h"
#include "setting/page/DTCfgDlg.h"
#include "setting/page/SettingExports.h"
#include "setting/store/StoreFolders.h"

#include "fuzz/wine/ScratchFolder.h"

#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// The warning message is left out: its modal dialog would wait for a user.
const UINT kMessages[] = {
    WM_KALVOR_AUDIO_STATE, WM_KALVOR_EQ_STATE,       WM_USER_SLIDER_MOVED,  WM_LBUTTONDOWN,       WM_LBUTTONUP,
    WM_MOUSEMOVE,          WM_KALVOR_RELOAD_PROFILE, WM_KALVOR_DEVICE_PLUG, WM_KALVOR_APPLY_DONE,
};
constexpr size_t kMessageCount = sizeof(kMessages) / sizeof(kMessages[0]);

std::wstring g_appData;

BOOL FuzzAppData(LPWSTR path)
{
    return wcscpy_s(path, MAX_PATH, g_appData.c_str()) == 0;
}

BOOL NoShellOpen(LPCWSTR)
{
    return TRUE;
}

// The launcher's part: a press moves its window in a loop of its own and a close would end it; neither is
// wanted here.
LRESULT CALLBACK HostProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE || message == WM_NCLBUTTONDOWN)
        return 0;
    return DefWindowProcW(window, message, wParam, lParam);
}

CDTCfgDlg* StartPage()
{
    static CScratchFolder scratch(L"page_messages");
    if (scratch.Path().empty())
        std::abort();
    g_appData = scratch.Path().substr(0, scratch.Path().size() - 1);
    const std::wstring device = g_appData + L"\\KALVOR QEV SYSTEM\\VELMARO PRO";
    CreateDirectoryW((g_appData + L"\\KALVOR QEV SYSTEM").c_str(), nullptr);
    CreateDirectoryW(device.c_str(), nullptr);
    WritePrivateProfileStringW(L"Setting", L"Plug", L"1", (device + L"\\config.ini").c_str());
    SetAppDataFolderSource(FuzzAppData);
    SetShellOpenFunction(NoShellOpen);

    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = HostProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"PageMessagesHost";
    RegisterClassW(&windowClass);
    HWND host = CreateWindowExW(0, windowClass.lpszClassName, L"host", WS_OVERLAPPEDWINDOW, 0, 0, 1000, 700, nullptr,
                                nullptr, windowClass.hInstance, nullptr);
    if (!host)
        std::abort();
    InitialPageInfo(host);
    CDTCfgDlg* page = CurrentPage();
    if (!page)
        std::abort();
    DispatchWaitingMessages();
    return page;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* bytes, size_t size)
{
    static CDTCfgDlg* page = StartPage();
    SendMessageRecords(page->m_hWnd, kMessages, kMessageCount, bytes, size);
    if (CurrentPage() != page || !::IsWindow(page->m_hWnd))
        std::abort();  // the page ended under the messages
    return 0;
}
