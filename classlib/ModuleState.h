// The per-module state of the class library: instance and resource handles, the application object and the window map.
// Each binary (program or DLL) links its own copy of the library and so carries its own state; an export of a
// DLL starts with AFX_MANAGE_STATE(AfxGetStaticModuleState()) so that the state is its module's for the call.
#pragma once

#include <windows.h>

#include <cstddef>
#include <unordered_map>

class CWinApp;
class CWnd;
class CObject;

struct AFX_MODULE_STATE
{
    HINSTANCE m_hCurrentInstanceHandle = nullptr;
    HINSTANCE m_hCurrentResourceHandle = nullptr;
    CWinApp* m_pCurrentWinApp = nullptr;

    // Windows attached to objects of this module (subclassed, created or Attach-ed), guarded by m_lock.
    std::unordered_map<HWND, CWnd*> m_permanentWindows;
    SRWLOCK m_lock = SRWLOCK_INIT;
};

// The state in force on this thread (this module's own unless an AFX_MANAGE_STATE says otherwise).
AFX_MODULE_STATE* AfxGetModuleState();
// This module's own state.
AFX_MODULE_STATE* AfxGetStaticModuleState();

// Makes a module state current for the lifetime of the object, then restores the previous one.
class AFX_MAINTAIN_STATE
{
public:
    explicit AFX_MAINTAIN_STATE(AFX_MODULE_STATE* state);
    ~AFX_MAINTAIN_STATE();
    AFX_MAINTAIN_STATE(const AFX_MAINTAIN_STATE&) = delete;
    AFX_MAINTAIN_STATE& operator=(const AFX_MAINTAIN_STATE&) = delete;

private:
    AFX_MODULE_STATE* m_pPrevious;
};

#define AFX_MANAGE_STATE(p) AFX_MAINTAIN_STATE _afxModuleStateKeeper(p)

HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE resource);
CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();

// Temporary wrappers (FromHandle of a handle no object owns) belong to the thread that made them, in this module.
// Keeps one until AfxDeleteTemporaryObjects; release detaches its handle and deletes it.
void AfxAddTemporaryObject(CObject* object, void (*release)(CObject*));
CWnd* AfxLookupTemporaryWindow(HWND hWnd);
void AfxAddTemporaryWindow(HWND hWnd, CWnd* wnd);
size_t AfxTemporaryObjectCount();
// Deletes this thread's temporary wrappers. The message loops call it when they idle, and the outermost
// AFX_MANAGE_STATE of a thread calls it on leaving when no window procedure of the module is running.
void AfxDeleteTemporaryObjects();
// How many window procedures of this module are running on this thread (nested sends count).
int AfxWindowProcedureDepth();
