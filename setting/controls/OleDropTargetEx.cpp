// Drop-target callbacks as window messages.
#include "setting/controls/OleDropTargetEx.h"

IMPLEMENT_DYNAMIC(COleDropInfo, CObject)

namespace {

LRESULT Send(CWnd* wnd, UINT message, COleDropInfo* info)
{
    HWND target = CWnd::HandleOf(wnd);
    return target ? ::SendMessageW(target, message, reinterpret_cast<WPARAM>(info), 0) : 0;
}

// Enter and over carry the same information and differ only in their message.
DROPEFFECT SendDrag(CWnd* wnd, UINT message, COleDataObject* data, DWORD keyState, CPoint point)
{
    COleDropInfo info;
    info.m_pDataObject = data;
    info.m_dwKeyState = keyState;
    info.m_point = point;
    return static_cast<DROPEFFECT>(Send(wnd, message, &info));
}

}  // namespace

DROPEFFECT COleDropTargetEx::OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point)
{
    return SendDrag(wnd, WM_USER_OLE_DRAGENTER, data, keyState, point);
}

DROPEFFECT COleDropTargetEx::OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point)
{
    return SendDrag(wnd, WM_USER_OLE_DRAGOVER, data, keyState, point);
}

BOOL COleDropTargetEx::OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point)
{
    COleDropInfo info;
    info.m_pDataObject = data;
    info.m_dropEffect = effect;
    info.m_point = point;
    return static_cast<BOOL>(Send(wnd, WM_USER_OLE_DROP, &info));
}

DROPEFFECT COleDropTargetEx::OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT defaultEffect, DROPEFFECT list,
                                      CPoint point)
{
    COleDropInfo info;
    info.m_pDataObject = data;
    info.m_dropEffect = defaultEffect;
    info.m_dropEffectList = list;
    info.m_point = point;
    return static_cast<DROPEFFECT>(Send(wnd, WM_USER_OLE_DROPEX, &info));
}

void COleDropTargetEx::OnDragLeave(CWnd* wnd)
{
    if (HWND target = CWnd::HandleOf(wnd))
        ::SendMessageW(target, WM_USER_OLE_DRAGLEAVE, 0, 0);
}
