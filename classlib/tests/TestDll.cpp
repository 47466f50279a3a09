// A DLL that links its own copy of the class library, as the settings library does: an application object,
// a child window object whose PreTranslateMessage takes key presses, a dialog template of its own, and images
// decoded under the GDI+ it runs itself.
#include "classlib/Dc.h"
#include "classlib/Dialog.h"
#include "classlib/Image.h"
#include "classlib/ModuleState.h"
#include "classlib/WinApp.h"
#include "classlib/tests/TestResource.h"

namespace {

class CTestDllApp : public CWinApp
{
public:
    BOOL InitInstance() override
    {
        m_initialised = TRUE;
        return CWinApp::InitInstance();
    }
    BOOL m_initialised = FALSE;
};

CTestDllApp theApp;

// Takes every key press in PreTranslateMessage, so none is dispatched to it.
class CKeyCatcher : public CWnd
{
public:
    int m_caught = 0;
    int m_dispatched = 0;

    BOOL PreTranslateMessage(MSG* msg) override
    {
        if (msg->message != WM_KEYDOWN)
            return FALSE;
        ++m_caught;
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message == WM_KEYDOWN)
            ++m_dispatched;
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

CKeyCatcher* g_catcher = nullptr;

}  // namespace

extern "C" __declspec(dllexport) BOOL DllPreTranslateMessage(MSG* msg)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGetApp()->PreTranslateMessage(msg);
}

extern "C" __declspec(dllexport) HWND TestDll_CreateChild(HWND parent)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    delete g_catcher;
    g_catcher = new CKeyCatcher;
    g_catcher->CreateEx(0, nullptr, L"dll child", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, parent,
                        reinterpret_cast<HMENU>(7));
    return g_catcher->m_hWnd;
}

extern "C" __declspec(dllexport) void TestDll_Counts(int* caught, int* dispatched)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    *caught = g_catcher ? g_catcher->m_caught : -1;
    *dispatched = g_catcher ? g_catcher->m_dispatched : -1;
}

extern "C" __declspec(dllexport) void TestDll_DeleteChild()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    delete g_catcher;
    g_catcher = nullptr;
}

extern "C" __declspec(dllexport) BOOL TestDll_KnowsWindow(HWND hWnd)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return CWnd::FromHandlePermanent(hWnd) != nullptr;
}

extern "C" __declspec(dllexport) HINSTANCE TestDll_ResourceHandle()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGetResourceHandle();
}

extern "C" __declspec(dllexport) BOOL TestDll_AppInitialised()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGetApp() == &theApp && theApp.m_initialised;
}

// Creates and destroys a dialog from the DLL's own template.
extern "C" __declspec(dllexport) BOOL TestDll_CreatesOwnDialog()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CDialog dialog;
    if (!dialog.Create(IDD_DLL_DIALOG))
        return FALSE;
    WCHAR caption[32] = {};
    ::GetWindowTextW(dialog.m_hWnd, caption, 32);
    dialog.DestroyWindow();
    return lstrcmpW(caption, L"from the DLL") == 0;
}

// Makes temporary wrappers as handlers do; answers how many the module holds before the export returns.
extern "C" __declspec(dllexport) int TestDll_MakeTemporaries()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CWnd* desktop = CWnd::FromHandle(::GetDesktopWindow());
    HDC dc = ::GetDC(nullptr);
    CDC::FromHandle(dc)->GetCurrentFont();
    ::ReleaseDC(nullptr, dc);
    return desktop ? static_cast<int>(AfxTemporaryObjectCount()) : -1;
}

extern "C" __declspec(dllexport) int TestDll_TemporaryCount()
{
    return static_cast<int>(AfxTemporaryObjectCount());
}

extern "C" __declspec(dllexport) BOOL TestDll_StartGdiplus()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxGdiplusStartup();
}

extern "C" __declspec(dllexport) void TestDll_StopGdiplus()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    AfxGdiplusShutdown();
}

extern "C" __declspec(dllexport) HRESULT TestDll_LoadImage(LPCWSTR path)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    CImage image;
    return image.Load(path);
}
