// Helpers for the Windows tree's tests: clean system state, bounded waits, ending modal dialogs, screenshots.
#pragma once

#include "tools/wintest/Screenshot.h"
#include "tools/wintest/TempFiles.h"

#include <windows.h>

#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace wintest {

// Removes this system's registry keys (both hives), its application-data folder, and ends its
// leftover processes, so a test starts as on a machine where nothing of it has run.
void CleanSystemState();

// Polls cond until it holds or timeoutMs passes, pumping this thread's messages meanwhile.
bool WaitFor(const std::function<bool()>& cond, DWORD timeoutMs = 5000);

// A top-level window with this title (and class, when given), waited for at most timeoutMs.
HWND WaitForWindow(LPCWSTR title, DWORD timeoutMs = 5000, LPCWSTR className = NULL);

// Every top-level window with exactly this title, visible or not.
std::vector<HWND> TopLevelWindows(LPCWSTR title);

// A hidden 10 x 10 window of its own class (registered here with procedure; a class registered before
// is kept), a popup or, with a parent, its child, that receives what a program sends or posts to it.
HWND CreateMessageWindow(LPCWSTR className, WNDPROC procedure, LPCWSTR title = L"", HWND parent = nullptr);

// Pumps this thread's messages until none is left.
void DrainMessages();
// Gives each message that DrainMessages and WaitFor pump to the filter first, as a program's own loop
// gives them to its pre-translation; TRUE from the filter: handled, not dispatched. Empty: none.
void SetMessageFilter(std::function<BOOL(MSG*)> filter);

// Ends a modal dialog from the test: a thread waits for a top-level window with the title and
// posts WM_COMMAND with the command to it. Joined when the object goes.
class DialogEnder
{
public:
    DialogEnder(std::wstring title, WORD command, DWORD timeoutMs = 5000);
    ~DialogEnder();
    DialogEnder(const DialogEnder&) = delete;
    DialogEnder& operator=(const DialogEnder&) = delete;

    // TRUE once the dialog was found and the command posted.
    bool Posted() const;

private:
    std::thread m_thread;
    volatile LONG m_posted = 0;
};

// The folder of this test program, with a trailing backslash.
std::wstring ProgramFolder();

}  // namespace wintest
