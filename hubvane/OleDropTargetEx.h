// COleDropTargetEx: turns the drop-target callbacks of any window into window messages carrying a
// COleDropInfo; COleDropInfo: the record those messages point to.
#pragma once

#include "classlib/Geometry.h"
#include "classlib/Ole.h"
#include "classlib/Wnd.h"

// Sent to the target window; wParam points to a COleDropInfo that lives only while the message is sent.
const UINT WM_USER_OLE_DRAGENTER = 3000;  // answer: DROPEFFECT
const UINT WM_USER_OLE_DRAGOVER = 3001;   // answer: DROPEFFECT
const UINT WM_USER_OLE_DROP = 3002;       // answer: BOOL, dropped
const UINT WM_USER_OLE_DROPEX = 3003;     // answer: DROPEFFECT, or -1 to go on to the plain drop
const UINT WM_USER_OLE_DRAGLEAVE = 3004;  // wParam 0; answer unused

class COleDropInfo : public CObject
{
public:
    COleDropInfo() = default;
    COleDropInfo(COleDataObject* dataObject, DWORD keyState, DROPEFFECT dropEffect, DROPEFFECT dropEffectList,
                 CPoint point)
        : m_pDataObject(dataObject), m_dwKeyState(keyState), m_dropEffect(dropEffect), m_dropEffectList(dropEffectList),
          m_point(point)
    {}
    ~COleDropInfo() override { m_pDataObject = nullptr; }

    COleDataObject* m_pDataObject = nullptr;  // borrowed from the drag
    DWORD m_dwKeyState = 0;
    DROPEFFECT m_dropEffect = static_cast<DROPEFFECT>(-1);
    DROPEFFECT m_dropEffectList = 0;
    CPoint m_point;  // client coordinates of the target window
};

class COleDropTargetEx : public COleDropTarget
{
public:
    COleDropTargetEx() = default;
    // Revokes the registration when it is still held.
    ~COleDropTargetEx() override;

    // Each callback sends its message to the window and answers with the window's result.
    DROPEFFECT OnDragEnter(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    DROPEFFECT OnDragOver(CWnd* wnd, COleDataObject* dataObject, DWORD keyState, CPoint point) override;
    BOOL OnDrop(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropEffect, CPoint point) override;
    DROPEFFECT OnDropEx(CWnd* wnd, COleDataObject* dataObject, DROPEFFECT dropDefault, DROPEFFECT dropList,
                        CPoint point) override;
    void OnDragLeave(CWnd* wnd) override;
};
