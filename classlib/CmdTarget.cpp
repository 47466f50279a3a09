// Message-map search shared by windows and the application object.
#include "classlib/CmdTarget.h"

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

const AFX_MSGMAP* CCmdTarget::GetThisMessageMap()
{
    static const AFX_MSGMAP_ENTRY entries[] = {{afxEnd, 0, 0, 0, 0, nullptr, nullptr}};
    static const AFX_MSGMAP map = {nullptr, &entries[0]};
    return &map;
}

const AFX_MSGMAP* CCmdTarget::GetMessageMap() const
{
    return GetThisMessageMap();
}

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT kind, UINT message, UINT code, UINT id) const
{
    const bool isCtlColor = message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC;
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr) {
        for (const AFX_MSGMAP_ENTRY* e = map->lpEntries; e->nKind != afxEnd; ++e) {
            switch (kind) {
            case afxMessage:
                // Registered messages are looked up with the window messages, by their current number;
                // ON_WM_CTLCOLOR stands for every WM_CTLCOLOR* message.
                if ((e->nKind == afxMessage && (e->nMessage == message || (e->nMessage == WM_CTLCOLOR && isCtlColor)))
                    || (e->nKind == afxRegistered && *e->pRegistered != 0 && *e->pRegistered == message))
                    return e;
                break;
            case afxCommand:
            case afxNotify:
                if (e->nKind == kind && e->nCode == code && id >= e->nID && id <= e->nLastID)
                    return e;
                break;
            case afxReflectCommand:
            case afxReflectNotify:
                if (e->nKind == kind && e->nCode == code)
                    return e;
                break;
            case afxReflectMessage:
                if (e->nKind == kind && e->nMessage == message)
                    return e;
                break;
            default:
                break;
            }
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT id, int code)
{
    const AFX_MSGMAP_ENTRY* e = FindMessageEntry(afxCommand, WM_COMMAND, static_cast<UINT>(code), id);
    return e ? static_cast<BOOL>(e->pfn(this, id, 0)) : FALSE;
}
