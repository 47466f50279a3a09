// Helpers for the Windows tree's tests.
#include "tools/wintest/WinTest.h"

#include <shlobj.h>
#include <tlhelp32.h>

#include <cwchar>
#include <vector>

namespace wintest {

namespace {

const LPCWSTR kSystemProcesses[] = {
    L"Hubvane.exe",
    L"VELMARO RAVIVA.exe",
    L"OSD.exe",
    L"Nimbrel.exe",
};

void EndProcessesNamed(LPCWSTR exeName)
{
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, exeName) != 0 || entry.th32ProcessID == GetCurrentProcessId())
            continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, entry.th32ProcessID);
        if (process) {
            TerminateProcess(process, 1);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
    CloseHandle(snapshot);
}

std::wstring AppDataFolder()
{
    WCHAR path[MAX_PATH] = {};
    if (FAILED(SHGetFolderPathW(NULL, CSIDL_APPDATA | CSIDL_FLAG_CREATE, NULL, 0, path)))
        return std::wstring();
    return path;
}

}  // namespace

void CleanSystemState()
{
    for (LPCWSTR exe : kSystemProcesses)
        EndProcessesNamed(exe);
    RegDeleteTreeW(HKEY_CURRENT_USER, L"SOFTWARE\\Kalvor");
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, L"SOFTWARE\\Kalvor");
    std::wstring appData = AppDataFolder();
    if (!appData.empty())
        RemoveTree(appData + L"\\KALVOR QEV SYSTEM\\");
}

namespace {
std::function<BOOL(MSG*)> g_messageFilter;
}

void SetMessageFilter(std::function<BOOL(MSG*)> filter)
{
    g_messageFilter = std::move(filter);
}

void DrainMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, NULL, 0, 0, PM_REMOVE)) {
        if (g_messageFilter && g_messageFilter(&msg))
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool WaitFor(const std::function<bool()>& cond, DWORD timeoutMs)
{
    DWORD start = GetTickCount();
    for (;;) {
        DrainMessages();
        if (cond())
            return true;
        if (GetTickCount() - start >= timeoutMs)
            return false;
        MsgWaitForMultipleObjects(0, NULL, FALSE, 10, QS_ALLINPUT);
    }
}

HWND WaitForWindow(LPCWSTR title, DWORD timeoutMs, LPCWSTR className)
{
    HWND found = NULL;
    WaitFor([&] { return (found = FindWindowW(className, title)) != NULL; }, timeoutMs);
    return found;
}

std::vector<HWND> TopLevelWindows(LPCWSTR title)
{
    struct Search
    {
        LPCWSTR title;
        std::vector<HWND> found;
    } search = {title, {}};
    EnumWindows(
        [](HWND window, LPARAM lParam) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lParam);
            // GetWindowTextW reads another process's caption without sending to its window.
            WCHAR text[256] = {};
            GetWindowTextW(window, text, 256);
            if (wcscmp(text, s->title) == 0)
                s->found.push_back(window);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

HWND CreateMessageWindow(LPCWSTR className, WNDPROC procedure, LPCWSTR title, HWND parent)
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = procedure;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = className;
    RegisterClassW(&windowClass);
    return CreateWindowExW(0, className, title, parent ? WS_CHILD : WS_POPUP, 0, 0, 10, 10, parent, nullptr,
                           windowClass.hInstance, nullptr);
}

DialogEnder::DialogEnder(std::wstring title, WORD command, DWORD timeoutMs)
{
    m_thread = std::thread([this, title, command, timeoutMs] {
        DWORD start = GetTickCount();
        while (GetTickCount() - start < timeoutMs) {
            HWND dialog = FindWindowW(NULL, title.c_str());
            if (dialog && IsWindowVisible(dialog)) {
                PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED), 0);
                InterlockedExchange(&m_posted, 1);
                return;
            }
            Sleep(10);
        }
    });
}

DialogEnder::~DialogEnder()
{
    if (m_thread.joinable())
        m_thread.join();
}

bool DialogEnder::Posted() const
{
    return m_posted != 0;
}

std::wstring ProgramFolder()
{
    WCHAR path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring program = path;
    return program.substr(0, program.find_last_of(L'\\') + 1);
}

}  // namespace wintest
