// UpdateProgressHost.exe <program folder> <percent> <file.png>: shows the service's update progress window
// with its skin from the program folder (the installed device folder, ending in a backslash) at the
// percentage, topmost, and saves the screen as a PNG file. Exit code 0 when the picture was saved.
#include "pelkohid_win8/ProgressDlg.h"
#include "pelkohid_win8/ServiceFolders.h"
#include "pelkohid_win8/resource.h"
#include "tools/wintest/Screenshot.h"

#include <cstdio>
#include <cwchar>

int wmain(int argc, wchar_t** argv)
{
    if (argc != 4) {
        fwprintf(stderr, L"usage: UpdateProgressHost <program folder> <percent> <file.png>\n");
        return 2;
    }
    swprintf(g_szProgramFolder, MAX_PATH, L"%ls%ls", argv[1], argv[1][wcslen(argv[1]) - 1] == L'\\' ? L"" : L"\\");
    CProgressDlg dlg;
    if (!dlg.Create(IDD_PROGRESS)) {
        fwprintf(stderr, L"UpdateProgressHost: the window could not be created\n");
        return 1;
    }
    ::SetWindowPos(dlg, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_SHOWWINDOW);
    dlg.SetPos(_wtoi(argv[2]));
    ::RedrawWindow(dlg, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    MSG msg;
    while (::PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
        ::DispatchMessageW(&msg);
    const bool saved = wintest::SaveScreenshot(argv[3]);
    dlg.DestroyWindow();
    if (!saved)
        fwprintf(stderr, L"UpdateProgressHost: could not save %ls\n", argv[3]);
    return saved ? 0 : 1;
}
