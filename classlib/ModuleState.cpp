// The module's own state and the per-thread switch between states.
#include "classlib/ModuleState.h"

#include "classlib/Object.h"
#include "classlib/WinApp.h"
#include "classlib/Wnd.h"

#include <utility>
#include <vector>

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

namespace {

struct Temporaries
{
    std::unordered_map<HWND, CWnd*> windows;
    // Each with the routine that lets go of its handle and deletes it.
    std::vector<std::pair<CObject*, void (*)(CObject*)>> objects;
};

// A plain pointer, so that no thread-exit destructor of a DLL can outlive the DLL; emptied by each cleanup.
thread_local Temporaries* t_temporaries = nullptr;

Temporaries& ThreadTemporaries()
{
    if (!t_temporaries)
        t_temporaries = new Temporaries;
    return *t_temporaries;
}

}  // namespace

void AfxDeleteTemporaryObjects()
{
    Temporaries* doomed = t_temporaries;
    t_temporaries = nullptr;
    if (!doomed)
        return;
    for (auto& entry : doomed->windows) {
        entry.second->m_hWnd = nullptr;
        delete entry.second;
    }
    for (auto& entry : doomed->objects)
        entry.second(entry.first);
    delete doomed;
}

void AfxAddTemporaryObject(CObject* object, void (*release)(CObject*))
{
    ThreadTemporaries().objects.emplace_back(object, release);
}

CWnd* AfxLookupTemporaryWindow(HWND hWnd)
{
    if (!t_temporaries)
        return nullptr;
    auto it = t_temporaries->windows.find(hWnd);
    return it == t_temporaries->windows.end() ? nullptr : it->second;
}

void AfxAddTemporaryWindow(HWND hWnd, CWnd* wnd)
{
    ThreadTemporaries().windows[hWnd] = wnd;
}

size_t AfxTemporaryObjectCount()
{
    return t_temporaries ? t_temporaries->windows.size() + t_temporaries->objects.size() : 0;
}
