// The notices no handler gives, on the window made in process: mode changes, the display program's
// record (also to a display window that stopped answering, and with no display window at all), and the
// firmware and interface lookups over the HID library stand-in.
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/ServiceMessages.h"
#include "pelkohid_win8/SettingsFile.h"
#include "pelkohid_win8/tests/WindowFixture.h"
#include "public/IniFile.h"
#include "public/ProgramMessages.h"
#include "tools/wintest/WinTest.h"

#include <tlhelp32.h>

#include <cstring>
#include <string>
#include <vector>

namespace window_test {
namespace {

using ServiceNoticesTest = WindowTest;

TEST_F(ServiceNoticesTest, ModeChangesByKind)
{
    ASSERT_EQ(0, m_dlg->m_Live.Profile);
    wintest::DrainMessages();
    m_peers->Clear();
    // Kind 1 takes profiles 1..6 as 0..5; the current one and numbers outside change nothing.
    struct Case
    {
        int value;
        int expected;
    };
    const Case cases[] = {{0, 0}, {7, 0}, {-5, 0}, {1, 0}, {3, 2}, {6, 5}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        m_dlg->NotifyModeChange(c.value, 1, 0);
        EXPECT_EQ(c.expected, m_dlg->m_Live.Profile);
    }
    EXPECT_EQ(5, GetCurrentProfileIndex());
    EXPECT_TRUE(wintest::WaitFor([&] { return CountAtPage(WM_KALVOR_RELOAD_PROFILE) == 2; }));

    // Kinds 2 and 3 only show a notice, which shows nothing; other kinds do nothing.
    m_peers->Clear();
    for (int kind : {2, 3, 4, -1})
        m_dlg->NotifyModeChange(2, kind, 0);
    EXPECT_EQ(5, m_dlg->m_Live.Profile);
    EXPECT_FALSE(m_dlg->ShowOSD(L"Y 400 DPI"));

    // Kind 0 writes the value to the live profile's file and tells the settings windows.
    const std::wstring profile =
        std::wstring(g_szDataFolder) + L"VELMARO PRO\\Profiles\\" + m_dlg->m_Live.profile.CurrentProfileName + L".ini";
    m_dlg->NotifyModeChange(4, 0, 9);
    EXPECT_EQ(4, static_cast<int>(CIniFile(profile.c_str()).GetInt(L"GROUP", L"DPI", -99)));
    ASSERT_TRUE(wintest::WaitFor([&] { return CountAtPage(WM_KALVOR_PROGRAM_PROFILE) == 1; }));
    for (const service_test::Received& r : m_peers->Of(TITLE_SETTINGS_PAGE)) {
        if (r.message == WM_KALVOR_PROGRAM_PROFILE) {
            EXPECT_EQ(4u, r.wParam);
            EXPECT_EQ(0, r.lParam);
        }
    }
    EXPECT_EQ(0u, CountAtPage(WM_KALVOR_RELOAD_PROFILE));

    m_dlg->PostReservedNotice();
    EXPECT_TRUE(wintest::WaitFor([&] { return CountAtPage(WM_KALVOR_RESERVED_04DD) == 1; }));

    // Back to the first profile, which the store keeps for the next tests.
    m_dlg->NotifyModeChange(1, 1, 0);
    EXPECT_EQ(0, m_dlg->m_Live.Profile);
    EXPECT_EQ(0, GetCurrentProfileIndex());
}

// The display program's window class with a test's procedure, for the life of the object.
class DisplayClass
{
public:
    explicit DisplayClass(WNDPROC proc)
    {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = proc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = OSD_WINDOW_CLASS;
        RegisterClassW(&wc);
    }
    ~DisplayClass() { UnregisterClassW(OSD_WINDOW_CLASS, GetModuleHandleW(nullptr)); }
    DisplayClass(const DisplayClass&) = delete;
    DisplayClass& operator=(const DisplayClass&) = delete;
};

HWND CreateDisplayWindow()
{
    return CreateWindowExW(0, OSD_WINDOW_CLASS, OSD_WINDOW_TITLE, WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// A stand-in of the display program's window that keeps what it was sent.
struct OsdCapture
{
    std::vector<BYTE> bytes;
    ULONG_PTR dwData = 99;
    HWND sender = nullptr;
};
OsdCapture g_capture;

LRESULT CALLBACK OsdProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        const COPYDATASTRUCT* data = reinterpret_cast<const COPYDATASTRUCT*>(lParam);
        const BYTE* p = static_cast<const BYTE*>(data->lpData);
        g_capture.bytes.assign(p, p + data->cbData);
        g_capture.dwData = data->dwData;
        g_capture.sender = reinterpret_cast<HWND>(wParam);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD DwordAt(const std::vector<BYTE>& bytes, size_t offset)
{
    DWORD value = 0;
    memcpy(&value, bytes.data() + offset, sizeof(value));
    return value;
}

std::wstring TextAt(const std::vector<BYTE>& bytes, size_t offset, size_t chars)
{
    std::wstring text(chars, L'\0');
    memcpy(&text[0], bytes.data() + offset, chars * sizeof(WCHAR));
    return text.substr(0, text.find(L'\0'));
}

TEST_F(ServiceNoticesTest, TextNoticeReachesTheDisplayWindowAsItsRecord)
{
    DisplayClass displayClass(OsdProc);
    HWND osd = CreateDisplayWindow();
    ASSERT_NE(nullptr, osd);
    g_capture = OsdCapture();

    const std::wstring longText(300, L't');
    EXPECT_EQ(1, m_dlg->ShowTextOSD(longText.c_str()));
    DestroyWindow(osd);

    ASSERT_EQ(1044u, g_capture.bytes.size());
    EXPECT_EQ(0u, g_capture.dwData);
    EXPECT_EQ(m_dlg->GetSafeHwnd(), g_capture.sender);
    // The text is cut to 255 characters and ended inside its 256.
    EXPECT_EQ(std::wstring(255, L't'), TextAt(g_capture.bytes, 0, 256));
    EXPECT_EQ(0u, DwordAt(g_capture.bytes, 512));
    EXPECT_EQ(1500u, DwordAt(g_capture.bytes, 516));
    EXPECT_EQ(0u, DwordAt(g_capture.bytes, 520));
    EXPECT_EQ(255u, DwordAt(g_capture.bytes, 524));
    EXPECT_EQ(60u, DwordAt(g_capture.bytes, 528));
    EXPECT_EQ(L"Tahoma", TextAt(g_capture.bytes, 532, 256));
}

// A display window whose thread stops taking messages until released.
struct HungDisplay
{
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    volatile LONG answered = 0;
};

LRESULT CALLBACK HungProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_COPYDATA) {
        auto* display = reinterpret_cast<HungDisplay*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        InterlockedExchange(&display->answered, 1);
        return TRUE;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

DWORD WINAPI HungDisplayThread(LPVOID parameter)
{
    auto* display = static_cast<HungDisplay*>(parameter);
    HWND window = CreateDisplayWindow();
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(display));
    SetEvent(display->ready);
    WaitForSingleObject(display->release, 10000);
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        DispatchMessageW(&msg);
    DestroyWindow(window);
    return 0;
}

TEST_F(ServiceNoticesTest, AHungDisplayWindowDoesNotHoldTheService)
{
    DisplayClass displayClass(HungProc);
    HungDisplay display;
    HANDLE thread = CreateThread(nullptr, 0, HungDisplayThread, &display, 0, nullptr);
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(display.ready, 5000));

    EXPECT_EQ(1, m_dlg->ShowTextOSD(L"text"));
    // The notice came back while the display window still took nothing.
    EXPECT_EQ(0, InterlockedCompareExchange(&display.answered, 0, 0));

    SetEvent(display.release);
    WaitForSingleObject(thread, 15000);
    CloseHandle(thread);
    CloseHandle(display.ready);
    CloseHandle(display.release);
}

// The display programs running from path, opened to be ended.
std::vector<HANDLE> ProgramsRunningFrom(const std::wstring& path)
{
    std::vector<HANDLE> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return found;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof(entry);
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        if (_wcsicmp(entry.szExeFile, OSD_PROGRAM) != 0)
            continue;
        HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION | SYNCHRONIZE, FALSE,
                                     entry.th32ProcessID);
        if (!process)
            continue;
        WCHAR image[MAX_PATH] = {};
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(process, 0, image, &size) && _wcsicmp(image, path.c_str()) == 0)
            found.push_back(process);
        else
            CloseHandle(process);
    }
    CloseHandle(snapshot);
    return found;
}

// The build's path of the display program (forward slashes, no drive) as Wine names it.
std::wstring BuiltDisplayProgram()
{
    std::wstring path = L"Z:";
    for (const char* c = OSD_EXE; *c; ++c)
        path += *c == '/' ? L'\\' : static_cast<WCHAR>(*c);
    return path;
}

TEST_F(ServiceNoticesTest, WithoutTheDisplayWindowTheProgramIsStartedAndNothingSent)
{
    // Our display program has no window of that title: the notice starts it and gives up.
    const std::wstring copy = std::wstring(g_szProgramFolder) + OSD_PROGRAM;
    ASSERT_TRUE(CopyFileW(BuiltDisplayProgram().c_str(), copy.c_str(), FALSE));
    EXPECT_EQ(1, m_dlg->ShowTextOSD(L"text"));

    // The first copy keeps running (its mutex ends the later ones); the test ends what it started.
    EXPECT_TRUE(wintest::WaitFor([&] {
        std::vector<HANDLE> running = ProgramsRunningFrom(copy);
        for (HANDLE process : running)
            CloseHandle(process);
        return !running.empty();
    }));
    for (int round = 0; round < 50; ++round) {
        std::vector<HANDLE> running = ProgramsRunningFrom(copy);
        if (running.empty())
            break;
        for (HANDLE process : running) {
            TerminateProcess(process, 0);
            WaitForSingleObject(process, 5000);
            CloseHandle(process);
        }
    }
    EXPECT_TRUE(ProgramsRunningFrom(copy).empty());
    EXPECT_TRUE(DeleteFileW(copy.c_str()));
}

TEST_F(ServiceNoticesTest, FirmwareAndInterfaceLookups)
{
    EXPECT_EQ(0u, m_dlg->FindVendorInterface());
    EXPECT_EQ(0u, m_dlg->FindConsumerInterface());
    Command("tramblex", "arrive C 7\narrive FF00 5\narrive FF00 6");
    ASSERT_TRUE(wintest::WaitFor([&] { return m_dlg->Devices().size() >= 3; }));
    EXPECT_EQ(5u, m_dlg->FindVendorInterface());
    EXPECT_EQ(5u, m_dlg->FindLightingInterface());
    EXPECT_EQ(7u, m_dlg->FindConsumerInterface());

    // The library's number as it stands (the arrival turns it into decimal digits).
    Command("tramblex", "firmware 105");
    EXPECT_EQ(0x105, m_dlg->ReadFirmwareVersion());
}

}  // namespace
}  // namespace window_test
