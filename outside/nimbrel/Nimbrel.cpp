// Nimbrel.exe stand-in: the tray program's window. One instance; it logs the program messages it
// receives and ends on WM_CLOSE.
#include "outside/StandIn.h"
#include "outside/control/StandInChannel.h"
#include "outside/control/StandInText.h"

using namespace standin;

namespace {

constexpr LPCWSTR kClassName = L"KalvorNimbrelStandIn";
constexpr UINT kFirstRegisteredMessage = 0xC000;

CStandInChannel& Channel()
{
    static CStandInChannel channel("nimbrel");
    return channel;
}

std::string Pid()
{
    return std::to_string(GetCurrentProcessId());
}

void LogMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    std::string line = "message msg=" + Hex(message) + " wParam=" + Hex(static_cast<DWORD>(wParam))
        + " lParam=" + Hex(static_cast<DWORD>(lParam));
    if (message >= kFirstRegisteredMessage && message <= 0xFFFF) {
        WCHAR name[256] = {};
        if (GetClipboardFormatNameW(message, name, 256) > 0)
            line += " name=" + Utf8(name);
    }
    Channel().Log(line);
}

LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CLOSE || message >= WM_USER)
        LogMessage(message, wParam, lParam);
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int)
{
    HANDLE mutex = CreateMutexW(NULL, FALSE, kNimbrelMutex);
    if (mutex && GetLastError() == ERROR_ALREADY_EXISTS) {
        Channel().Log("second-instance pid=" + Pid());
        CloseHandle(mutex);
        return 0;
    }
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kClassName;
    RegisterClassW(&windowClass);
    Channel().Log("start pid=" + Pid());
    // A top-level window, never shown, so that the system's programs find it by its title.
    HWND window =
        CreateWindowExW(WS_EX_TOOLWINDOW, kClassName, kNimbrelTitle, WS_POPUP, 0, 0, 0, 0, NULL, NULL, instance, NULL);
    if (!window) {
        if (mutex)
            CloseHandle(mutex);
        return 1;
    }
    MSG msg;
    while (GetMessageW(&msg, NULL, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    Channel().Log("end pid=" + Pid());
    if (mutex)
        CloseHandle(mutex);
    return 0;
}
