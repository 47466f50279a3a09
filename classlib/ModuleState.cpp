// The module's own state and the per-thread switch between states.
#include "classlib/ModuleState.h"

#include "classlib/Object.h"
#include "classlib/WinApp.h"
#include "classlib/Wnd.h"

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {

AFX_MODULE_STATE& OwnState()
{
    static AFX_MODULE_STATE state = [] {
        AFX_MODULE_STATE s;
        s.m_hCurrentInstanceHandle = reinterpret_cast<HINSTANCE>(&__ImageBase);
        s.m_hCurrentResourceHandle = s.m_hCurrentInstanceHandle;
        return s;
    }();
    return state;
}

thread_local AFX_MODULE_STATE* t_currentState = nullptr;

}  // namespace

AFX_MODULE_STATE* AfxGetStaticModuleState()
{
    return &OwnState();
}

AFX_MODULE_STATE* AfxGetModuleState()
{
    return t_currentState ? t_currentState : &OwnState();
}

AFX_MAINTAIN_STATE::AFX_MAINTAIN_STATE(AFX_MODULE_STATE* state) : m_pPrevious(t_currentState)
{
    t_currentState = state;
}

AFX_MAINTAIN_STATE::~AFX_MAINTAIN_STATE()
{
    t_currentState = m_pPrevious;
    // A DLL's windows run in the host's loop, which never idles for it: its temporaries go when the outermost
    // export returns outside any of its window procedures.
    if (!m_pPrevious && AfxWindowProcedureDepth() == 0)
        AfxDeleteTemporaryObjects();
}

HINSTANCE AfxGetInstanceHandle()
{
    return AfxGetModuleState()->m_hCurrentInstanceHandle;
}

HINSTANCE AfxGetResourceHandle()
{
    return AfxGetModuleState()->m_hCurrentResourceHandle;
}

void AfxSetResourceHandle(HINSTANCE resource)
{
    AfxGetModuleState()->m_hCurrentResourceHandle = resource;
}

CWinApp* AfxGetApp()
{
    return AfxGetModuleState()->m_pCurrentWinApp;
}

CWnd* AfxGetMainWnd()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pMainWnd : nullptr;
}

void AfxDeleteTemporaryObjects()
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    std::unordered_map<HWND, CWnd*> windows;
    std::vector<std::pair<CObject*, void (*)(CObject*)>> objects;
    AcquireSRWLockExclusive(&state->m_lock);
    windows.swap(state->m_temporaryWindows);
    objects.swap(state->m_temporaryObjects);
    ReleaseSRWLockExclusive(&state->m_lock);
    for (auto& entry : windows) {
        entry.second->m_hWnd = nullptr;
        delete entry.second;
    }
    for (auto& entry : objects)
        entry.second(entry.first);
}

void AfxAddTemporaryObject(CObject* object, void (*release)(CObject*))
{
    AFX_MODULE_STATE* state = AfxGetModuleState();
    AcquireSRWLockExclusive(&state->m_lock);
    state->m_temporaryObjects.emplace_back(object, release);
    ReleaseSRWLockExclusive(&state->m_lock);
}
