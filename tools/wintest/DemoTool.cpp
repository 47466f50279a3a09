// demotool: the demo's helper under Wine.
//   demotool shot <file.png>                      saves the screen as a PNG file
//   demotool shot <file.png> <window title> [ms]  saves it as soon as a window with that title shows (a
//                                                 short-lived one, such as a dialog during an apply)
//   demotool wait <window title> [ms]             waits for a top-level window with that title (default 20000 ms)
//   demotool post <window title> <msg> [w] [l]    posts a message (numbers in decimal or 0x hex) when the window exists
// Mouse verbs at a skin control: the rectangle is the skin item "<type>,x,y,width,height,..." of <key> in
// <section> of <skin file> (a full path), in the client area of the launcher window "KALVOR QEV SYSTEM";
// the pointer goes to its centre.
//   demotool hover <skin file> <section> <key>            moves the pointer there
//   demotool click <skin file> <section> <key>            left press and release there
//   demotool press <skin file> <section> <key>            left press there, held (ended by "release")
//   demotool release                                      left release where the pointer is
//   demotool drag <skin file> <section> <key> <x> <y> <dx> <dy>
//                                                         press at (x, y) from the rectangle's top left corner
//                                                         (a slider's thumb), move by (dx, dy) in steps, release
//   demotool in <window title> <mouse verb> ...           the same in the client area of another top-level
//                                                         window (a dialog with its own skin file)
// The page benchmark's timer:
//   demotool startup <program> <folder> <art picture> <timeout ms> <x,y> [<x,y> ...]
//                                                         starts the program in the folder and prints the ms
//                                                         until the launcher window's client area shows the
//                                                         art picture's colours at every point; then closes
//                                                         the launcher and waits for its end
// Key-assignment verbs:
//   demotool postchild <parent title> <child title> <msg> [w] [l]
//                                                         posts a message to a child window of a top-level one
//   demotool keys <vk> [vk ...]                           presses the virtual keys in order through SendInput,
//                                                         then releases them in reverse order
// Exit code 0 on success, 1 when the window, file or key could not be had, 2 on a bad command line.
#include "tools/wintest/RealInput.h"
#include "tools/wintest/Screenshot.h"

#include <gdiplus.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

const wchar_t kLauncherTitle[] = L"KALVOR QEV SYSTEM";
// The window whose client area the mouse verbs' skin rectangles lie in.
const wchar_t* g_skinWindowTitle = kLauncherTitle;

unsigned long long Number(const wchar_t* text)
{
    return wcstoull(text, nullptr, 0);
}

int Usage()
{
    fwprintf(stderr,
             L"usage: demotool shot <file.png> [<title> [ms]] | wait <title> [ms] | post <title> <msg> [w] [l]\n"
             L"       | [in <title>] hover|click|press <skin file> <section> <key> | release\n"
             L"       | drag <skin file> <section> <key> <x> <y> <dx> <dy>\n"
             L"       | startup <program> <folder> <art picture> <timeout ms> <x,y>...\n"
             L"       | postchild <parent title> <child title> <msg> [w] [l] | keys <vk> [vk ...]\n");
    return 2;
}

// The screen point at the centre of the skin item's rectangle; false when the key or the window is missing.
// With an offset, the point at that offset from the rectangle's top left corner.
bool SkinItemPoint(const wchar_t* file, const wchar_t* section, const wchar_t* key, const POINT* offset, POINT* centre)
{
    wchar_t value[256] = {};
    GetPrivateProfileStringW(section, key, L"", value, 256, file);
    long fields[4] = {};
    const wchar_t* cursor = wcschr(value, L',');  // after the item's type
    for (long& field : fields) {
        if (!cursor) {
            fwprintf(stderr, L"demotool: no skin item [%ls] %ls in %ls\n", section, key, file);
            return false;
        }
        field = wcstol(cursor + 1, nullptr, 10);
        cursor = wcschr(cursor + 1, L',');
    }
    HWND window = FindWindowW(NULL, g_skinWindowTitle);
    if (!window) {
        fwprintf(stderr, L"demotool: no window \"%ls\"\n", g_skinWindowTitle);
        return false;
    }
    SetForegroundWindow(window);
    centre->x = fields[0] + (offset ? offset->x : fields[2] / 2);
    centre->y = fields[1] + (offset ? offset->y : fields[3] / 2);
    return ClientToScreen(window, centre) != FALSE;
}

// Moves the pointer as real input, so the windows under it get WM_MOUSEMOVE; a pause lets them take it.
void MoveTo(POINT point)
{
    wintest::MoveMouseTo(point);
    Sleep(30);
}

void Button(DWORD flag)
{
    wintest::MouseButton(flag);
    Sleep(30);
}

// One key press or release as real input, so low-level keyboard hooks see it.
void Key(WORD virtualKey, bool release)
{
    INPUT input = {};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = release ? KEYEVENTF_KEYUP : 0;
    SendInput(1, &input, sizeof(input));
    Sleep(30);
}

int KeysVerb(int argc, wchar_t** argv)
{
    if (argc < 3)
        return Usage();
    for (int i = 2; i < argc; ++i)
        Key(static_cast<WORD>(Number(argv[i])), false);
    for (int i = argc - 1; i >= 2; --i)
        Key(static_cast<WORD>(Number(argv[i])), true);
    return 0;
}

int PostChildVerb(int argc, wchar_t** argv)
{
    if (argc < 5 || argc > 7)
        return Usage();
    HWND parent = FindWindowW(NULL, argv[2]);
    HWND child = parent ? FindWindowExW(parent, NULL, NULL, argv[3]) : NULL;
    if (!child) {
        fwprintf(stderr, L"demotool: no window \"%ls\" in \"%ls\"\n", argv[3], argv[2]);
        return 1;
    }
    UINT message = static_cast<UINT>(Number(argv[4]));
    WPARAM w = argc > 5 ? static_cast<WPARAM>(Number(argv[5])) : 0;
    LPARAM l = argc > 6 ? static_cast<LPARAM>(Number(argv[6])) : 0;
    return PostMessageW(child, message, w, l) ? 0 : 1;
}

int MouseVerb(const wchar_t* verb, int argc, wchar_t** argv)
{
    bool drag = wcscmp(verb, L"drag") == 0;
    if (argc != (drag ? 9 : 5))
        return Usage();
    POINT offset = {};
    if (drag)
        offset = {wcstol(argv[5], nullptr, 10), wcstol(argv[6], nullptr, 10)};
    POINT at;
    if (!SkinItemPoint(argv[2], argv[3], argv[4], drag ? &offset : nullptr, &at))
        return 1;
    MoveTo(at);
    if (wcscmp(verb, L"hover") == 0)
        return 0;
    Button(MOUSEEVENTF_LEFTDOWN);
    if (wcscmp(verb, L"press") == 0)
        return 0;
    if (drag) {
        const long dx = wcstol(argv[7], nullptr, 10);
        const long dy = wcstol(argv[8], nullptr, 10);
        const int steps = 10;
        for (int step = 1; step <= steps; ++step)
            MoveTo({at.x + dx * step / steps, at.y + dy * step / steps});
    }
    Button(MOUSEEVENTF_LEFTUP);
    return 0;
}

// A top-level window with the title, waited for at most timeout ms.
HWND WaitForWindow(const wchar_t* title, DWORD timeout)
{
    const DWORD start = GetTickCount();
    HWND window = nullptr;
    while (!(window = FindWindowW(NULL, title))) {
        if (GetTickCount() - start >= timeout) {
            fwprintf(stderr, L"demotool: no window \"%ls\" after %lu ms\n", title, timeout);
            return nullptr;
        }
        Sleep(10);
    }
    return window;
}

// The screen's pixels at a grid of the window's client points (3 pixels apart).
std::vector<COLORREF> ScreenUnder(HWND window)
{
    std::vector<COLORREF> pixels;
    RECT client = {};
    GetClientRect(window, &client);
    HDC screen = GetDC(nullptr);
    for (int y = 1; y < client.bottom; y += 3)
        for (int x = 1; x < client.right; x += 3) {
            POINT at = {x, y};
            ClientToScreen(window, &at);
            pixels.push_back(GetPixel(screen, at.x, at.y));
        }
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The window is visible and the screen under it has changed from what it showed before (a colour-keyed or
// translucent window's own pixels cannot be compared with the screen).
bool ShownOnScreen(HWND window, const std::vector<COLORREF>& before)
{
    if (!IsWindowVisible(window))
        return false;
    const std::vector<COLORREF> now = ScreenUnder(window);
    size_t changed = 0;
    for (size_t i = 0; i < now.size() && i < before.size(); ++i)
        changed += now[i] != before[i];
    return now.size() == before.size() && changed * 20 >= now.size();
}

struct Probe
{
    POINT point;
    COLORREF colour;
};

// The art picture's colours at the points ("x,y"); false when the picture or a point cannot be read.
bool ReadProbes(const wchar_t* picture, int count, wchar_t** points, std::vector<Probe>* probes)
{
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok)
        return false;
    bool read = true;
    {
        Gdiplus::Bitmap art(picture);
        read = art.GetLastStatus() == Gdiplus::Ok;
        for (int index = 0; index < count && read; ++index) {
            Probe probe = {};
            wchar_t* end = nullptr;
            probe.point.x = wcstol(points[index], &end, 10);
            read = end && *end == L',';
            if (read)
                probe.point.y = wcstol(end + 1, nullptr, 10);
            Gdiplus::Color colour;
            read = read && art.GetPixel(probe.point.x, probe.point.y, &colour) == Gdiplus::Ok;
            probe.colour = RGB(colour.GetR(), colour.GetG(), colour.GetB());
            probes->push_back(probe);
        }
    }
    Gdiplus::GdiplusShutdown(token);
    if (!read)
        fwprintf(stderr, L"demotool: could not read the probes from %ls\n", picture);
    return read;
}

bool ProbesShown(HWND window, const std::vector<Probe>& probes)
{
    if (!IsWindowVisible(window))
        return false;
    HDC screen = GetDC(nullptr);
    bool shown = true;
    for (const Probe& probe : probes) {
        POINT point = probe.point;
        ClientToScreen(window, &point);
        if (GetPixel(screen, point.x, point.y) != probe.colour) {
            shown = false;
            break;
        }
    }
    ReleaseDC(nullptr, screen);
    return shown;
}

int Startup(int argc, wchar_t** argv)
{
    if (argc < 7)
        return Usage();
    std::vector<Probe> probes;
    if (!ReadProbes(argv[4], argc - 6, argv + 6, &probes))
        return 1;
    const DWORD timeout = static_cast<DWORD>(Number(argv[5]));
    std::wstring command = L"\"" + std::wstring(argv[2]) + L"\"";
    STARTUPINFOW startup = {};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION process = {};
    LARGE_INTEGER frequency, start, now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    if (!CreateProcessW(argv[2], &command[0], nullptr, nullptr, FALSE, 0, nullptr, argv[3], &startup, &process)) {
        fwprintf(stderr, L"demotool: could not start %ls\n", argv[2]);
        return 1;
    }
    HWND launcher = nullptr;
    bool shown = false;
    double elapsed = 0;
    for (;;) {
        if (!launcher)
            launcher = FindWindowW(NULL, kLauncherTitle);
        shown = launcher && ProbesShown(launcher, probes);
        QueryPerformanceCounter(&now);
        elapsed = 1000.0 * static_cast<double>(now.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
        if (shown || elapsed >= timeout)
            break;
        Sleep(5);
    }
    if (shown)
        wprintf(L"%.0f\n", elapsed);
    else
        fwprintf(stderr, L"demotool: the launcher did not show the art within %lu ms\n", timeout);
    if (launcher)
        PostMessageW(launcher, WM_CLOSE, 0, 0);
    if (WaitForSingleObject(process.hProcess, 20000) != WAIT_OBJECT_0)
        TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return shown ? 0 : 1;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 2)
        return Usage();
    const wchar_t* verb = argv[1];
    if (wcscmp(verb, L"release") == 0 && argc == 2) {
        Button(MOUSEEVENTF_LEFTUP);
        return 0;
    }
    if (wcscmp(verb, L"in") == 0 && argc >= 4) {
        g_skinWindowTitle = argv[2];
        argc -= 2;
        argv += 2;
        verb = argv[1];
    }
    if (wcscmp(verb, L"hover") == 0 || wcscmp(verb, L"click") == 0 || wcscmp(verb, L"press") == 0
        || wcscmp(verb, L"drag") == 0)
        return MouseVerb(verb, argc, argv);
    if (wcscmp(verb, L"startup") == 0)
        return Startup(argc, argv);
    if (wcscmp(verb, L"keys") == 0)
        return KeysVerb(argc, argv);
    if (wcscmp(verb, L"postchild") == 0)
        return PostChildVerb(argc, argv);
    if (argc < 3)
        return Usage();
    if (wcscmp(verb, L"shot") == 0 && argc <= 5) {
        if (argc >= 4) {
            HWND window = WaitForWindow(argv[3], argc == 5 ? static_cast<DWORD>(Number(argv[4])) : 20000);
            if (!window)
                return 1;
            // A dialog's window gets its title (and its place) before the modal loop shows it, and its
            // pictures after that.
            for (int wait = 0; wait < 200 && !IsWindowVisible(window); ++wait)
                Sleep(10);
            const std::vector<COLORREF> before = ScreenUnder(window);
            for (int wait = 0; wait < 70 && !ShownOnScreen(window, before); ++wait)
                Sleep(10);
        }
        if (wintest::SaveScreenshot(argv[2]))
            return 0;
        fwprintf(stderr, L"demotool: could not save %ls\n", argv[2]);
        return 1;
    }
    if (wcscmp(verb, L"wait") == 0 && argc <= 4)
        return WaitForWindow(argv[2], argc == 4 ? static_cast<DWORD>(Number(argv[3])) : 20000) ? 0 : 1;
    if (wcscmp(verb, L"post") == 0 && argc >= 4 && argc <= 6) {
        HWND window = FindWindowW(NULL, argv[2]);
        if (!window) {
            fwprintf(stderr, L"demotool: no window \"%ls\"\n", argv[2]);
            return 1;
        }
        UINT message = static_cast<UINT>(Number(argv[3]));
        WPARAM w = argc > 4 ? static_cast<WPARAM>(Number(argv[4])) : 0;
        LPARAM l = argc > 5 ? static_cast<LPARAM>(Number(argv[5])) : 0;
        return PostMessageW(window, message, w, l) ? 0 : 1;
    }
    return Usage();
}
