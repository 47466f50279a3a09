// OLE drag and drop of the class library: COleDataObject (the data of a drag), COleDataSource (data offered by
// a drag it starts), COleDropSource (the drag's feedback and end) and COleDropTarget (a window's callbacks).
// The objects' lifetimes are their owners'; the COM reference counts only let OLE hold them during a drag.
#pragma once

#include "classlib/Wnd.h"

#include <ole2.h>

#include <vector>

typedef DWORD DROPEFFECT;

// Initialises OLE for the thread (once per module); FALSE when it fails.
BOOL AfxOleInit();

class COleDataObject
{
public:
    COleDataObject() = default;
    ~COleDataObject() { Release(); }
    COleDataObject(const COleDataObject&) = delete;
    COleDataObject& operator=(const COleDataObject&) = delete;

    void Attach(LPDATAOBJECT dataObject, BOOL autoRelease = TRUE);
    LPDATAOBJECT Detach();
    void Release();

    BOOL IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);
    // The medium is the caller's to release (ReleaseStgMedium).
    BOOL GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc = nullptr);
    // A global memory block with the data, the caller's to free (GlobalFree); null when there is none.
    HGLOBAL GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc = nullptr);

    LPDATAOBJECT m_lpDataObject = nullptr;
    BOOL m_bAutoRelease = TRUE;
};

class COleDropSource : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDropSource)
public:
    COleDropSource();
    ~COleDropSource() override = default;

    // Called by OLE during the drag: S_OK goes on, DRAGDROP_S_DROP drops, DRAGDROP_S_CANCEL cancels.
    virtual SCODE QueryContinueDrag(BOOL escapePressed, DWORD keyState);
    // Called by OLE with the target's effect; the default cursors are used.
    virtual SCODE GiveFeedback(DROPEFFECT effect);
    // Called before the drag: waits until the mouse leaves m_rectStartDrag or the drag delay passes (TRUE),
    // or the button is released or Escape pressed first (FALSE).
    virtual BOOL OnBeginDrag(CWnd* wnd);

    IDropSource* GetInterface() { return &m_xDropSource; }

    CRect m_rectStartDrag;  // screen coordinates
    BOOL m_bDragStarted = FALSE;
    DWORD m_dwButtonCancel = 0;
    DWORD m_dwButtonDrop = 0;

private:
    struct XDropSource : public IDropSource
    {
        COleDropSource* m_pOwner = nullptr;
        LONG m_refs = 0;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
        ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }
        HRESULT STDMETHODCALLTYPE QueryContinueDrag(BOOL escapePressed, DWORD keyState) override;
        HRESULT STDMETHODCALLTYPE GiveFeedback(DWORD effect) override;
    } m_xDropSource;
};

class COleDataSource : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDataSource)
public:
    COleDataSource();
    ~COleDataSource() override;
    COleDataSource(const COleDataSource&) = delete;
    COleDataSource& operator=(const COleDataSource&) = delete;

    // The source takes ownership of the block.
    void CacheGlobalData(CLIPFORMAT format, HGLOBAL global, LPFORMATETC formatEtc = nullptr);
    // The source takes ownership of the medium.
    void CacheData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc = nullptr);
    void Empty();
    // Runs OLE's drag loop with the cached data; answers the effect of the drop, DROPEFFECT_NONE when there was
    // none. startDrag (screen coordinates) defaults to a small square around the cursor.
    DROPEFFECT DoDragDrop(DROPEFFECT allowed = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK,
                          LPCRECT startDrag = nullptr, COleDropSource* dropSource = nullptr);

    IDataObject* GetInterface() { return &m_xDataObject; }

private:
    struct Entry
    {
        FORMATETC format;
        STGMEDIUM medium;
    };
    const Entry* Lookup(const FORMATETC* format) const;

    struct XDataObject : public IDataObject
    {
        COleDataSource* m_pOwner = nullptr;
        LONG m_refs = 0;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
        ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }
        HRESULT STDMETHODCALLTYPE GetData(FORMATETC* format, STGMEDIUM* medium) override;
        HRESULT STDMETHODCALLTYPE GetDataHere(FORMATETC* format, STGMEDIUM* medium) override;
        HRESULT STDMETHODCALLTYPE QueryGetData(FORMATETC* format) override;
        HRESULT STDMETHODCALLTYPE GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out) override;
        HRESULT STDMETHODCALLTYPE SetData(FORMATETC* format, STGMEDIUM* medium, BOOL release) override;
        HRESULT STDMETHODCALLTYPE EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator) override;
        HRESULT STDMETHODCALLTYPE DAdvise(FORMATETC*, DWORD, IAdviseSink*, DWORD*) override
        {
            return OLE_E_ADVISENOTSUPPORTED;
        }
        HRESULT STDMETHODCALLTYPE DUnadvise(DWORD) override { return OLE_E_ADVISENOTSUPPORTED; }
        HRESULT STDMETHODCALLTYPE EnumDAdvise(IEnumSTATDATA**) override { return OLE_E_ADVISENOTSUPPORTED; }
    } m_xDataObject;

    std::vector<Entry> m_entries;
};

class COleDropTarget : public CCmdTarget
{
    DECLARE_DYNAMIC(COleDropTarget)
public:
    COleDropTarget();
    // Revokes a registration that is still in place.
    ~COleDropTarget() override;
    COleDropTarget(const COleDropTarget&) = delete;
    COleDropTarget& operator=(const COleDropTarget&) = delete;

    // Makes the window a drop target (OLE must be initialised); FALSE when the system refuses.
    BOOL Register(CWnd* wnd);
    void Revoke();

    // Called when a drag enters, moves over, leaves or drops on the window; points are in its client coordinates.
    // The base answers refuse: DROPEFFECT_NONE, FALSE, and (DROPEFFECT)-1 for OnDropEx so that OnDrop follows.
    virtual DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point);
    virtual DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point);
    virtual BOOL OnDrop(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropEffect, CPoint point);
    virtual DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                                CPoint point);
    virtual void OnDragLeave(CWnd* wnd);
    // Called before OnDragOver; DROPEFFECT_SCROLL in the answer takes its place. The base does not scroll.
    virtual DROPEFFECT OnDragScroll(CWnd* wnd, DWORD keyState, CPoint point);

    IDropTarget* GetInterface() { return &m_xDropTarget; }

    HWND m_hWnd = nullptr;

private:
    CPoint ClientPoint(POINTL screen) const;

    struct XDropTarget : public IDropTarget
    {
        COleDropTarget* m_pOwner = nullptr;
        LONG m_refs = 0;
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override;
        ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&m_refs)); }
        ULONG STDMETHODCALLTYPE Release() override { return static_cast<ULONG>(InterlockedDecrement(&m_refs)); }
        HRESULT STDMETHODCALLTYPE DragEnter(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
        HRESULT STDMETHODCALLTYPE DragOver(DWORD keyState, POINTL point, DWORD* effect) override;
        HRESULT STDMETHODCALLTYPE DragLeave() override;
        HRESULT STDMETHODCALLTYPE Drop(IDataObject* data, DWORD keyState, POINTL point, DWORD* effect) override;
    } m_xDropTarget;

    COleDataObject m_dataObject;  // the data of the drag in progress
};
