// A stand-in settings library for the launcher's tests: the six page exports, each logging its call.
// The log is a file named by HUBVANE_STUB_LOG (one line a call), and ProcessFunction answers the number
// in HUBVANE_STUB_RESULT (1 when unset): both survive the library being freed and loaded again.
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

const UINT kClaimedPreTranslate = WM_APP + 7;  // the one message DllPreTranslateMessage logs and claims

void Log(const wchar_t* format, ...)
{
    wchar_t path[MAX_PATH];
    DWORD length = GetEnvironmentVariableW(L"HUBVANE_STUB_LOG", path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH)
        return;
    char line[600];
    wchar_t text[512];
    va_list args;
    va_start(args, format);
    _vsnwprintf(text, 510, format, args);
    va_end(args);
    text[510] = L'\0';
    int bytes = WideCharToMultiByte(CP_UTF8, 0, text, -1, line, sizeof(line) - 2, NULL, NULL);
    if (bytes <= 0)
        return;
    line[bytes - 1] = '\n';
    HANDLE file = CreateFileW(path, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, NULL, OPEN_ALWAYS, 0, NULL);
    if (file == INVALID_HANDLE_VALUE)
        return;
    DWORD written = 0;
    WriteFile(file, line, static_cast<DWORD>(bytes), &written, NULL);
    CloseHandle(file);
}

const wchar_t kPageClass[] = L"HubvaneStubPage";
HWND g_page = NULL;
HINSTANCE g_module = NULL;

// A page that covers the host's client area with a gradient, so a screenshot shows it.
LRESULT CALLBACK PageProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(wnd, &paint);
        RECT client;
        GetClientRect(wnd, &client);
        for (int y = 0; y < client.bottom; y += 4) {
            RECT band = {0, y, client.right, y + 4};
            HBRUSH brush = CreateSolidBrush(RGB(40 + (y * 200) / (client.bottom + 1), 20, 24));
            FillRect(dc, &band, brush);
            DeleteObject(brush);
        }
        EndPaint(wnd, &paint);
        return 0;
    }
    return DefWindowProcW(wnd, message, wParam, lParam);
}

// The system's own traffic (painting, mouse, timers) would drown the log; 0x3FF and the WM_USER
// range are what tests send on purpose.
bool Logged(UINT message)
{
    return message == 0x3FF || message >= WM_USER;
}

}  // namespace

extern "C" {

__declspec(dllexport) int InitialPageInfo(HWND host)
{
    Log(L"InitialPageInfo %d", IsWindow(host) ? 1 : 0);
    WNDCLASSW pageClass = {};
    pageClass.lpfnWndProc = PageProc;
    pageClass.hInstance = g_module;
    pageClass.lpszClassName = kPageClass;
    pageClass.hCursor = LoadCursorW(NULL, IDC_ARROW);
    RegisterClassW(&pageClass);
    RECT client = {};
    GetClientRect(host, &client);
    g_page = CreateWindowExW(0, kPageClass, L"stub page", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom,
                             host, NULL, g_module, NULL);
    return 1;
}

__declspec(dllexport) int SetPreAndNextDev(LPCWSTR previous, LPCWSTR next)
{
    Log(L"SetPreAndNextDev [%s] [%s]", previous ? previous : L"(null)", next ? next : L"(null)");
    return 1;
}

__declspec(dllexport) void UnIntialPageInfo()
{
    Log(L"UnIntialPageInfo");
    if (g_page)
        DestroyWindow(g_page);
    g_page = NULL;
}

BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH)
        g_module = module;
    else if (reason == DLL_PROCESS_DETACH)
        UnregisterClassW(kPageClass, module);
    return TRUE;
}

__declspec(dllexport) int ProcessFunction(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Logged(message))
        Log(L"ProcessFunction %#x %lld %lld", message, static_cast<long long>(wParam), static_cast<long long>(lParam));
    wchar_t result[16];
    DWORD length = GetEnvironmentVariableW(L"HUBVANE_STUB_RESULT", result, 16);
    return length > 0 && length < 16 ? _wtoi(result) : 1;
}

__declspec(dllexport) int ProcessParentDef(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (Logged(message))
        Log(L"ProcessParentDef %#x %lld %lld", message, static_cast<long long>(wParam), static_cast<long long>(lParam));
    return 1;
}

__declspec(dllexport) BOOL DllPreTranslateMessage(MSG* message)
{
    if (message && message->message == kClaimedPreTranslate) {
        Log(L"DllPreTranslateMessage %#x", message->message);
        return TRUE;
    }
    return FALSE;
}

#ifdef STUB_WITH_EXIT
__declspec(dllexport) void ZT800EXIT() {}
#endif

}  // extern "C"
