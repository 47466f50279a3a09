// OLE drag and drop: the COM faces of the data source, drop source and drop target, and the data object wrapper.
#include "classlib/Ole.h"

#include <shlobj.h>

IMPLEMENT_DYNAMIC(COleDropSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDataSource, CCmdTarget)
IMPLEMENT_DYNAMIC(COleDropTarget, CCmdTarget)

namespace {

FORMATETC FormatOf(CLIPFORMAT format, LPFORMATETC given)
{
    if (given)
        return *given;
    FORMATETC f = {format, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    return f;
}

// The effect a target answered, kept to what the source allows; a refused copy or move becomes the other one.
DROPEFFECT FilterDropEffect(DROPEFFECT effect, DROPEFFECT allowed)
{
    if (effect & allowed)
        return effect;
    if (effect == DROPEFFECT_COPY && (allowed & DROPEFFECT_MOVE))
        return DROPEFFECT_MOVE;
    if (effect == DROPEFFECT_MOVE && (allowed & DROPEFFECT_COPY))
        return DROPEFFECT_COPY;
    if ((effect == DROPEFFECT_COPY || effect == DROPEFFECT_MOVE) && (allowed & DROPEFFECT_LINK))
        return DROPEFFECT_LINK;
    return DROPEFFECT_NONE;
}

}  // namespace

BOOL AfxOleInit()
{
    static bool initialised = false;
    if (!initialised)
        initialised = SUCCEEDED(::OleInitialize(nullptr));
    return initialised;
}

// ---- COleDataObject ----

void COleDataObject::Attach(LPDATAOBJECT dataObject, BOOL autoRelease)
{
    Release();
    m_lpDataObject = dataObject;
    m_bAutoRelease = autoRelease;
}

LPDATAOBJECT COleDataObject::Detach()
{
    LPDATAOBJECT dataObject = m_lpDataObject;
    m_lpDataObject = nullptr;
    return dataObject;
}

void COleDataObject::Release()
{
    if (m_lpDataObject && m_bAutoRelease)
        m_lpDataObject->Release();
    m_lpDataObject = nullptr;
}

BOOL COleDataObject::IsDataAvailable(CLIPFORMAT format, LPFORMATETC formatEtc)
{
    FORMATETC f = FormatOf(format, formatEtc);
    return m_lpDataObject && m_lpDataObject->QueryGetData(&f) == S_OK;
}

BOOL COleDataObject::GetData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc)
{
    FORMATETC f = FormatOf(format, formatEtc);
    return m_lpDataObject && m_lpDataObject->GetData(&f, medium) == S_OK;
}

HGLOBAL COleDataObject::GetGlobalData(CLIPFORMAT format, LPFORMATETC formatEtc)
{
    FORMATETC f = FormatOf(format, formatEtc);
    f.tymed = TYMED_HGLOBAL;
    STGMEDIUM medium = {};
    if (!GetData(format, &medium, &f))
        return nullptr;
    if (medium.tymed != TYMED_HGLOBAL) {
        ::ReleaseStgMedium(&medium);
        return nullptr;
    }
    if (!medium.pUnkForRelease)
        return medium.hGlobal;
    // The block still belongs to the source: hand out a copy.
    HGLOBAL copy = static_cast<HGLOBAL>(::OleDuplicateData(medium.hGlobal, format, GMEM_MOVEABLE));
    ::ReleaseStgMedium(&medium);
    return copy;
}

// ---- COleDropSource ----

COleDropSource::COleDropSource()
{
    m_xDropSource.m_pOwner = this;
}

HRESULT STDMETHODCALLTYPE COleDropSource::XDropSource::QueryInterface(REFIID riid, void** object)
{
    if (riid == IID_IUnknown || riid == IID_IDropSource) {
        *object = static_cast<IDropSource*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE COleDropSource::XDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    return m_pOwner->QueryContinueDrag(escapePressed, keyState);
}

HRESULT STDMETHODCALLTYPE COleDropSource::XDropSource::GiveFeedback(DWORD effect)
{
    return m_pOwner->GiveFeedback(effect);
}

SCODE COleDropSource::QueryContinueDrag(BOOL escapePressed, DWORD keyState)
{
    if (escapePressed || (keyState & m_dwButtonCancel)) {
        m_bDragStarted = FALSE;
        return DRAGDROP_S_CANCEL;
    }
    if (!(keyState & m_dwButtonDrop))
        return m_bDragStarted ? DRAGDROP_S_DROP : DRAGDROP_S_CANCEL;
    return S_OK;
}

SCODE COleDropSource::GiveFeedback(DROPEFFECT)
{
    return DRAGDROP_S_USEDEFAULTCURSORS;
}

BOOL COleDropSource::OnBeginDrag(CWnd* wnd)
{
    m_bDragStarted = FALSE;
    // The button that is down drops; the other one cancels.
    m_dwButtonCancel = m_dwButtonDrop = 0;
    if (::GetKeyState(VK_LBUTTON) < 0) {
        m_dwButtonDrop = MK_LBUTTON;
        m_dwButtonCancel = MK_RBUTTON;
    } else if (::GetKeyState(VK_RBUTTON) < 0) {
        m_dwButtonDrop = MK_RBUTTON;
        m_dwButtonCancel = MK_LBUTTON;
    }
    if (!wnd || !wnd->m_hWnd)
        return m_bDragStarted = TRUE;

    const DWORD delay = static_cast<DWORD>(::GetProfileIntW(L"windows", L"DragDelay", DD_DEFDRAGDELAY));
    const DWORD start = ::GetTickCount();
    ::SetCapture(wnd->m_hWnd);
    while (!m_bDragStarted && ::GetCapture() == wnd->m_hWnd) {
        MSG msg;
        if (::PeekMessageW(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE)
            || ::PeekMessageW(&msg, nullptr, WM_KEYFIRST, WM_KEYLAST, PM_REMOVE)) {
            if (msg.message == WM_LBUTTONUP || msg.message == WM_RBUTTONUP || msg.message == WM_LBUTTONDOWN
                || msg.message == WM_RBUTTONDOWN || (msg.message == WM_KEYDOWN && msg.wParam == VK_ESCAPE))
                break;
            m_bDragStarted = !m_rectStartDrag.PtInRect(msg.pt);
            continue;
        }
        DWORD waited = ::GetTickCount() - start;
        if (waited >= delay) {
            m_bDragStarted = TRUE;
            break;
        }
        ::MsgWaitForMultipleObjects(0, nullptr, FALSE, delay - waited, QS_MOUSE | QS_KEY);
    }
    ::ReleaseCapture();
    return m_bDragStarted;
}

// ---- COleDataSource ----

COleDataSource::COleDataSource()
{
    m_xDataObject.m_pOwner = this;
}

COleDataSource::~COleDataSource()
{
    Empty();
}

void COleDataSource::Empty()
{
    for (Entry& entry : m_entries)
        ::ReleaseStgMedium(&entry.medium);
    m_entries.clear();
}

void COleDataSource::CacheData(CLIPFORMAT format, LPSTGMEDIUM medium, LPFORMATETC formatEtc)
{
    Entry entry;
    entry.format = FormatOf(format, formatEtc);
    entry.format.tymed = medium->tymed;
    entry.medium = *medium;
    // A format cached again replaces the earlier data.
    for (Entry& existing : m_entries) {
        if (existing.format.cfFormat == entry.format.cfFormat && existing.format.tymed == entry.format.tymed) {
            ::ReleaseStgMedium(&existing.medium);
            existing = entry;
            return;
        }
    }
    m_entries.push_back(entry);
}

void COleDataSource::CacheGlobalData(CLIPFORMAT format, HGLOBAL global, LPFORMATETC formatEtc)
{
    STGMEDIUM medium = {};
    medium.tymed = TYMED_HGLOBAL;
    medium.hGlobal = global;
    CacheData(format, &medium, formatEtc);
}

const COleDataSource::Entry* COleDataSource::Lookup(const FORMATETC* format) const
{
    for (const Entry& entry : m_entries) {
        if (entry.format.cfFormat == format->cfFormat && (entry.format.tymed & format->tymed)
            && entry.format.dwAspect == format->dwAspect)
            return &entry;
    }
    return nullptr;
}

DROPEFFECT COleDataSource::DoDragDrop(DROPEFFECT allowed, LPCRECT startDrag, COleDropSource* dropSource)
{
    COleDropSource defaultSource;
    COleDropSource* source = dropSource ? dropSource : &defaultSource;
    if (startDrag) {
        source->m_rectStartDrag = *startDrag;
    } else {
        POINT cursor = {};
        ::GetCursorPos(&cursor);
        source->m_rectStartDrag.SetRect(cursor.x, cursor.y, cursor.x, cursor.y);
        source->m_rectStartDrag.InflateRect(::GetSystemMetrics(SM_CXDRAG), ::GetSystemMetrics(SM_CYDRAG));
    }
    HWND starter = ::GetCapture() ? ::GetCapture() : ::GetFocus();
    if (!source->OnBeginDrag(CWnd::FromHandle(starter)))
        return DROPEFFECT_NONE;
    DWORD effect = DROPEFFECT_NONE;
    HRESULT result = ::DoDragDrop(GetInterface(), source->GetInterface(), allowed, &effect);
    return result == DRAGDROP_S_DROP ? effect : DROPEFFECT_NONE;
}

HRESULT STDMETHODCALLTYPE COleDataSource::XDataObject::QueryInterface(REFIID riid, void** object)
{
    if (riid == IID_IUnknown || riid == IID_IDataObject) {
        *object = static_cast<IDataObject*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE COleDataSource::XDataObject::GetData(FORMATETC* format, STGMEDIUM* medium)
{
    if (!format || !medium)
        return E_INVALIDARG;
    const Entry* entry = m_pOwner->Lookup(format);
    if (!entry)
        return DV_E_FORMATETC;
    // Each reader gets its own copy (or reference), released by it.
    *medium = entry->medium;
    medium->pUnkForRelease = nullptr;
    switch (entry->medium.tymed) {
    case TYMED_HGLOBAL:
        medium->hGlobal =
            static_cast<HGLOBAL>(::OleDuplicateData(entry->medium.hGlobal, format->cfFormat, GMEM_MOVEABLE));
        return medium->hGlobal ? S_OK : E_OUTOFMEMORY;
    case TYMED_ISTREAM:
        medium->pstm->AddRef();
        return S_OK;
    case TYMED_ISTORAGE:
        medium->pstg->AddRef();
        return S_OK;
    default:
        medium->tymed = TYMED_NULL;
        return DV_E_TYMED;
    }
}

HRESULT STDMETHODCALLTYPE COleDataSource::XDataObject::GetDataHere(FORMATETC*, STGMEDIUM*)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE COleDataSource::XDataObject::QueryGetData(FORMATETC* format)
{
    return format && m_pOwner->Lookup(format) ? S_OK : DV_E_FORMATETC;
}

HRESULT STDMETHODCALLTYPE COleDataSource::XDataObject::GetCanonicalFormatEtc(FORMATETC* in, FORMATETC* out)
{
    if (!in || !out)
        return E_INVALIDARG;
    *out = *in;
    out->ptd = nullptr;
    return DATA_S_SAMEFORMATETC;
}

HRESULT STDMETHODCALLTYPE COleDataSource::XDataObject::SetData(FORMATETC*, STGMEDIUM*, BOOL)
{
    return E_NOTIMPL;
}

HRESULT STDMETHODCALLTYPE COleDataSource::XDataObject::EnumFormatEtc(DWORD direction, IEnumFORMATETC** enumerator)
{
    if (!enumerator)
        return E_INVALIDARG;
    *enumerator = nullptr;
    if (direction != DATADIR_GET)
        return E_NOTIMPL;
    std::vector<FORMATETC> formats;
    for (const Entry& entry : m_pOwner->m_entries)
        formats.push_back(entry.format);
    return ::SHCreateStdEnumFmtEtc(static_cast<UINT>(formats.size()), formats.data(), enumerator);
}

// ---- COleDropTarget ----

COleDropTarget::COleDropTarget()
{
    m_xDropTarget.m_pOwner = this;
}

COleDropTarget::~COleDropTarget()
{
    Revoke();
}

BOOL COleDropTarget::Register(CWnd* wnd)
{
    if (!wnd || !wnd->m_hWnd || m_hWnd)
        return FALSE;
    if (FAILED(::RegisterDragDrop(wnd->m_hWnd, GetInterface())))
        return FALSE;
    m_hWnd = wnd->m_hWnd;
    return TRUE;
}

void COleDropTarget::Revoke()
{
    if (m_hWnd)
        ::RevokeDragDrop(m_hWnd);
    m_hWnd = nullptr;
    m_dataObject.Release();
}

CPoint COleDropTarget::ClientPoint(POINTL screen) const
{
    POINT point = {screen.x, screen.y};
    ::ScreenToClient(m_hWnd, &point);
    return point;
}

DROPEFFECT COleDropTarget::OnDragEnter(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

DROPEFFECT COleDropTarget::OnDragOver(CWnd*, COleDataObject*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

BOOL COleDropTarget::OnDrop(CWnd*, COleDataObject*, DROPEFFECT, CPoint)
{
    return FALSE;
}

DROPEFFECT COleDropTarget::OnDropEx(CWnd*, COleDataObject*, DROPEFFECT, DROPEFFECT, CPoint)
{
    return static_cast<DROPEFFECT>(-1);
}

void COleDropTarget::OnDragLeave(CWnd*) {}

DROPEFFECT COleDropTarget::OnDragScroll(CWnd*, DWORD, CPoint)
{
    return DROPEFFECT_NONE;
}

HRESULT STDMETHODCALLTYPE COleDropTarget::XDropTarget::QueryInterface(REFIID riid, void** object)
{
    if (riid == IID_IUnknown || riid == IID_IDropTarget) {
        *object = static_cast<IDropTarget*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

HRESULT STDMETHODCALLTYPE COleDropTarget::XDropTarget::DragEnter(IDataObject* data, DWORD keyState, POINTL point,
                                                                 DWORD* effect)
{
    COleDropTarget* owner = m_pOwner;
    if (!effect)
        return E_INVALIDARG;
    if (data)
        data->AddRef();
    owner->m_dataObject.Attach(data, TRUE);
    CWnd* wnd = CWnd::FromHandle(owner->m_hWnd);
    CPoint client = owner->ClientPoint(point);
    DROPEFFECT answer = owner->OnDragScroll(wnd, keyState, client);
    if (!(answer & DROPEFFECT_SCROLL))
        answer = owner->OnDragEnter(wnd, &owner->m_dataObject, keyState, client);
    *effect = FilterDropEffect(answer, *effect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleDropTarget::XDropTarget::DragOver(DWORD keyState, POINTL point, DWORD* effect)
{
    COleDropTarget* owner = m_pOwner;
    if (!effect)
        return E_INVALIDARG;
    CWnd* wnd = CWnd::FromHandle(owner->m_hWnd);
    CPoint client = owner->ClientPoint(point);
    DROPEFFECT answer = owner->OnDragScroll(wnd, keyState, client);
    if (!(answer & DROPEFFECT_SCROLL))
        answer = owner->OnDragOver(wnd, &owner->m_dataObject, keyState, client);
    *effect = FilterDropEffect(answer, *effect);
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleDropTarget::XDropTarget::DragLeave()
{
    COleDropTarget* owner = m_pOwner;
    owner->OnDragLeave(CWnd::FromHandle(owner->m_hWnd));
    owner->m_dataObject.Release();
    return S_OK;
}

HRESULT STDMETHODCALLTYPE COleDropTarget::XDropTarget::Drop(IDataObject* data, DWORD keyState, POINTL point,
                                                            DWORD* effect)
{
    COleDropTarget* owner = m_pOwner;
    if (!effect)
        return E_INVALIDARG;
    if (data != owner->m_dataObject.m_lpDataObject) {
        if (data)
            data->AddRef();
        owner->m_dataObject.Attach(data, TRUE);
    }
    CWnd* wnd = CWnd::FromHandle(owner->m_hWnd);
    CPoint client = owner->ClientPoint(point);
    DROPEFFECT allowed = *effect;
    // The drop is legal with the effect the target answers over this point; OnDropEx may take it, else OnDrop.
    DROPEFFECT dropEffect = FilterDropEffect(owner->OnDragOver(wnd, &owner->m_dataObject, keyState, client), allowed);
    DROPEFFECT taken = owner->OnDropEx(wnd, &owner->m_dataObject, dropEffect, allowed, client);
    if (taken != static_cast<DROPEFFECT>(-1))
        dropEffect = taken;
    else if (dropEffect != DROPEFFECT_NONE && !owner->OnDrop(wnd, &owner->m_dataObject, dropEffect, client))
        dropEffect = DROPEFFECT_NONE;
    owner->OnDragLeave(wnd);
    owner->m_dataObject.Release();
    *effect = dropEffect;
    return S_OK;
}
