// The DLL entry of a library that links the class library: its application object starts at load and ends at
// unload. Only loader-lock-safe work belongs here: GDI+ and window teardown are the library's exports' business.
#include "classlib/Image.h"
#include "classlib/ModuleState.h"
#include "classlib/WinApp.h"

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CWinApp* app = AfxGetApp();
    if (reason == DLL_PROCESS_ATTACH) {
        AfxGetModuleState()->m_hCurrentInstanceHandle = instance;
        AfxUseModuleGdiplus();
        if (app) {
            app->m_hInstance = instance;
            if (!app->InitInstance()) {
                app->ExitInstance();
                return FALSE;
            }
        }
    } else if (reason == DLL_PROCESS_DETACH) {
        if (app)
            app->ExitInstance();
        AfxDeleteTemporaryObjects();
    }
    return TRUE;
}
