// Finding the system's windows by title and posting to them when they are there.
#include "public/ProgramMessages.h"

namespace {

// The settings windows that are top-level, in the order notices reach them after the page.
const LPCWSTR kTopLevelSettingsWindows[] = {
    TITLE_LAUNCH_PROGRAM,
    TITLE_MACRO_EDITOR,
    TITLE_SINGLE_KEY,
    TITLE_MANAGE_PROFILE,
};

BOOL PostIfPresent(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    return window && PostMessageW(window, message, wParam, lParam);
}

}  // namespace

HWND FindChildWindow(LPCWSTR parentTitle, LPCWSTR childTitle)
{
    HWND parent = FindWindowW(NULL, parentTitle);
    if (!parent)
        return NULL;
    return FindWindowExW(parent, NULL, NULL, childTitle);
}

BOOL PostToWindowTitled(LPCWSTR title, UINT message, WPARAM wParam, LPARAM lParam)
{
    return PostIfPresent(FindWindowW(NULL, title), message, wParam, lParam);
}

int PostToSettingsWindows(UINT message, WPARAM wParam, LPARAM lParam)
{
    int posted = 0;
    if (PostIfPresent(FindChildWindow(TITLE_LAUNCHER, TITLE_SETTINGS_PAGE), message, wParam, lParam))
        ++posted;
    for (LPCWSTR title : kTopLevelSettingsWindows) {
        if (PostToWindowTitled(title, message, wParam, lParam))
            ++posted;
    }
    return posted;
}
