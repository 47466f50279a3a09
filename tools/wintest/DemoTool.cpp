// demotool: the demo's helper under Wine.
//   demotool shot <file.png>                      saves the screen as a PNG file
//   demotool wait <window title> [ms]             waits for a top-level window with that title (default 20000 ms)
//   demotool post <window title> <msg> [w] [l]    posts a message (numbers in decimal or 0x hex) when the window exists
// Exit code 0 on success, 1 when the window or file could not be had, 2 on a bad command line.
#include "tools/wintest/Screenshot.h"

#include <cstdio>
#include <cwchar>

namespace {

unsigned long long Number(const wchar_t* text)
{
    return wcstoull(text, nullptr, 0);
}

int Usage()
{
    fwprintf(stderr, L"usage: demotool shot <file.png> | wait <title> [ms] | post <title> <msg> [w] [l]\n");
    return 2;
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    if (argc < 3)
        return Usage();
    const wchar_t* verb = argv[1];
    if (wcscmp(verb, L"shot") == 0 && argc == 3) {
        if (wintest::SaveScreenshot(argv[2]))
            return 0;
        fwprintf(stderr, L"demotool: could not save %ls\n", argv[2]);
        return 1;
    }
    if (wcscmp(verb, L"wait") == 0 && argc <= 4) {
        DWORD timeout = argc == 4 ? static_cast<DWORD>(Number(argv[3])) : 20000;
        DWORD start = GetTickCount();
        while (!FindWindowW(NULL, argv[2])) {
            if (GetTickCount() - start >= timeout) {
                fwprintf(stderr, L"demotool: no window \"%ls\" after %lu ms\n", argv[2], timeout);
                return 1;
            }
            Sleep(50);
        }
        return 0;
    }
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
