// COleDropTargetEx: drop-target callbacks as window messages.
#include "hubvane/OleDropTargetEx.h"

// The class library has no view class, so every window gets the callbacks as messages.
namespace {

LRESULT SendInfo(CWnd* wnd, UINT message, COleDropInfo& info)
{
    return wnd ? ::SendMessageW(wnd->GetSafeHwnd(), message, reinterpret_cast<WPARAM>(&info), 0) : 0;
}

}  // namespace

COleDropTargetEx::~COleDropTargetEx()
{
    Revoke();
}

DROPEFFECT COleDropTargetEx::OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point)
{
    COleDropInfo info(dataObject, keyState, static_cast<DROPEFFECT>(-1), 0, point);
    return static_cast<DROPEFFECT>(SendInfo(wnd, WM_USER_OLE_DRAGENTER, info));
}

DROPEFFECT COleDropTargetEx::OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point)
{
    COleDropInfo info(dataObject, keyState, static_cast<DROPEFFECT>(-1), 0, point);
    return static_cast<DROPEFFECT>(SendInfo(wnd, WM_USER_OLE_DRAGOVER, info));
}

BOOL COleDropTargetEx::OnDrop(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropEffect, CPoint point)
{
    COleDropInfo info(dataObject, 0, dropEffect, 0, point);
    return static_cast<BOOL>(SendInfo(wnd, WM_USER_OLE_DROP, info));
}

DROPEFFECT COleDropTargetEx::OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault,
                                      DROPEFFECT dropList, CPoint point)
{
    COleDropInfo info(dataObject, 0, dropDefault, dropList, point);
    return static_cast<DROPEFFECT>(SendInfo(wnd, WM_USER_OLE_DROPEX, info));
}

void COleDropTargetEx::OnDragLeave(CWnd* wnd)
{
    if (wnd)
        ::SendMessageW(wnd->GetSafeHwnd(), WM_USER_OLE_DRAGLEAVE, 0, 0);
}
