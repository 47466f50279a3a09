// OsdTrigger.exe <type> [value]: asks a running OSD.exe for one popup. Without a value it sends
// WM_KALVOR_OSD_SHOW(type), with one WM_KALVOR_OSD_SHOW_VALUE(type, value). The message is sent, not posted,
// so the popup is on show when this returns. Exit code 0 done, 1 no OSD window, 2 bad arguments.
#include "osd/OsdTables.h"

#include <cstdio>
#include <cwchar>

namespace {

bool ParseNumber(const wchar_t* text, unsigned long* number)
{
    wchar_t* end = nullptr;
    *number = std::wcstoul(text, &end, 0);
    return *text && end && *end == L'\0';
}

}  // namespace

int wmain(int argc, wchar_t** argv)
{
    unsigned long type = 0, value = 0;
    if (argc < 2 || argc > 3 || !ParseNumber(argv[1], &type) || (argc == 3 && !ParseNumber(argv[2], &value))) {
        std::fwprintf(stderr, L"usage: OsdTrigger.exe <type> [value]\n");
        return 2;
    }
    HWND window = FindWindowW(nullptr, kOsdTriggerTitle);
    if (!window) {
        std::fwprintf(stderr, L"OsdTrigger: no window \"%ls\"\n", kOsdTriggerTitle);
        return 1;
    }
    UINT message = argc == 3 ? WM_KALVOR_OSD_SHOW_VALUE : WM_KALVOR_OSD_SHOW;
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutW(window, message, type, static_cast<LPARAM>(value), SMTO_ABORTIFHUNG, 5000, &result)) {
        std::fwprintf(stderr, L"OsdTrigger: OSD did not answer\n");
        return 1;
    }
    return 0;
}
