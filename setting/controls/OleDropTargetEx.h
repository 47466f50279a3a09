// COleDropTargetEx: turns the drop-target callbacks into messages sent to the registered window, each with a
// COleDropInfo valid for the send, so ordinary controls handle drops in their message maps.
#pragma once

#include "classlib/Ole.h"

// Drop-target messages; the message's result is the callback's result.
constexpr UINT WM_USER_OLE_DRAGENTER = 3000;
constexpr UINT WM_USER_OLE_DRAGOVER = 3001;
constexpr UINT WM_USER_OLE_DROP = 3002;
constexpr UINT WM_USER_OLE_DROPEX = 3003;
constexpr UINT WM_USER_OLE_DRAGLEAVE = 3004;

class COleDropInfo : public CObject
{
    DECLARE_DYNAMIC(COleDropInfo)
public:
    COleDataObject* m_pDataObject = nullptr;
    DWORD m_dwKeyState = 0;       // MK_ flags; 0 for drop and drop-ex
    DROPEFFECT m_dropEffect = 0;  // drop: the effect chosen; drop-ex: the default effect
    DROPEFFECT m_dropEffectList = 0;
    CPoint m_point;  // client coordinates of the target window
};

class COleDropTargetEx : public COleDropTarget
{
public:
    // Each called by OLE's drag loop; sends its message to the window and answers the message's result.
    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* data, DWORD keyState, CPoint point) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* data, DROPEFFECT effect, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* data, DROPEFFECT defaultEffect, DROPEFFECT list,
                        CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
};
