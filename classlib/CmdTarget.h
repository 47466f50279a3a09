// CCmdTarget and message maps: static tables of handlers searched class by class, first match winning.
// A map is written between BEGIN_MESSAGE_MAP(class, base) and END_MESSAGE_MAP() with the ON_* entries below;
// each entry cracks wParam and lParam into the handler's typed arguments.
#pragma once

#include "classlib/Geometry.h"
#include "classlib/Object.h"

class CCmdTarget;
class CDC;
class CWnd;
class CScrollBar;

// Marks message handlers in class declarations; it has no effect.
#define afx_msg

// Every entry calls its handler through one thunk; what wParam, lParam and the result carry depends on the kind.
typedef LRESULT (*AFX_PMSG)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);

enum AfxEntryKind : UINT
{
    afxEnd,
    afxMessage,         // a window message: the result is the message's result
    afxRegistered,      // a registered message whose number is read at dispatch time
    afxCommand,         // WM_COMMAND with a code and an id range: the result says whether it was handled
    afxNotify,          // WM_NOTIFY: wParam carries the LRESULT* and lParam the NMHDR*; the result says handled
    afxReflectCommand,  // a control's own notification reflected back from its parent
    afxReflectNotify,   // a control's own WM_NOTIFY reflected back from its parent
    afxReflectMessage,  // WM_CTLCOLOR*, WM_DRAWITEM or WM_MEASUREITEM reflected back from the parent
};

// The reflected control-colour entry matches every WM_CTLCOLOR* message.
#ifndef WM_CTLCOLOR
#define WM_CTLCOLOR 0x0019
#endif

struct AFX_MSGMAP_ENTRY
{
    UINT nKind;
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    const UINT* pRegistered;
    AFX_PMSG pfn;
};

struct AFX_MSGMAP
{
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;
};

class CCmdTarget : public CObject
{
    DECLARE_DYNAMIC(CCmdTarget)
public:
    // The first entry of this object's map chain that matches, or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT kind, UINT message, UINT code, UINT id) const;
    // Runs the command handler for (id, code); FALSE when no entry matches or the handler declined.
    virtual BOOL OnCmdMsg(UINT id, int code);

protected:
    static const AFX_MSGMAP* GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
};

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override;

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const \
    { \
        return GetThisMessageMap(); \
    } \
    const AFX_MSGMAP* theClass::GetThisMessageMap() \
    { \
        typedef theClass ThisClass; \
        typedef baseClass TheBaseClass; \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {
#define END_MESSAGE_MAP() \
    { \
        afxEnd, 0, 0, 0, 0, nullptr, nullptr \
    } \
    } \
    ; \
    static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
    return &messageMap; \
    }

#define AFX_THIS_ static_cast<ThisClass*>(t_)
#define AFX_THUNK_(body) \
    [](CCmdTarget* t_, WPARAM w_, LPARAM l_) -> LRESULT { \
        (void)t_; \
        (void)w_; \
        (void)l_; \
        body \
    }
#define AFX_MSG_(msg, body) {afxMessage, msg, 0, 0, 0, nullptr, AFX_THUNK_(body)},

// Generic entries.
#define ON_MESSAGE(message, fn) AFX_MSG_(message, return AFX_THIS_->fn(w_, l_);)
#define ON_REGISTERED_MESSAGE(messageVar, fn) \
    { \
        afxRegistered, 0, 0, 0, 0, &messageVar, AFX_THUNK_(return AFX_THIS_->fn(w_, l_);) \
    } \
    ,
#define ON_CONTROL(code, id, fn) \
    { \
        afxCommand, WM_COMMAND, code, id, id, nullptr, AFX_THUNK_(AFX_THIS_->fn(); return TRUE;) \
    } \
    ,
#define ON_COMMAND(id, fn) ON_CONTROL(0, id, fn)
#define ON_COMMAND_RANGE(first, last, fn) \
    { \
        afxCommand, WM_COMMAND, 0, first, last, nullptr, \
            AFX_THUNK_(AFX_THIS_->fn(static_cast<UINT>(w_)); return TRUE;) \
    } \
    ,
#define ON_BN_CLICKED(id, fn)    ON_CONTROL(BN_CLICKED, id, fn)
#define ON_EN_CHANGE(id, fn)     ON_CONTROL(EN_CHANGE, id, fn)
#define ON_EN_KILLFOCUS(id, fn)  ON_CONTROL(EN_KILLFOCUS, id, fn)
#define ON_LBN_SELCHANGE(id, fn) ON_CONTROL(LBN_SELCHANGE, id, fn)
#define ON_LBN_DBLCLK(id, fn)    ON_CONTROL(LBN_DBLCLK, id, fn)
#define ON_LBN_KILLFOCUS(id, fn) ON_CONTROL(LBN_KILLFOCUS, id, fn)
#define ON_NOTIFY(code, id, fn) \
    { \
        afxNotify, WM_NOTIFY, static_cast<UINT>(code), id, id, nullptr, \
            AFX_THUNK_(AFX_THIS_->fn(reinterpret_cast<NMHDR*>(l_), reinterpret_cast<LRESULT*>(w_)); return TRUE;) \
    } \
    ,

// Reflected entries: the control handles its own notification; _EX handlers answer whether the parent may still see it.
#define ON_CONTROL_REFLECT(code, fn) \
    { \
        afxReflectCommand, WM_COMMAND, code, 0, 0, nullptr, AFX_THUNK_(AFX_THIS_->fn(); return TRUE;) \
    } \
    ,
#define ON_CONTROL_REFLECT_EX(code, fn) \
    { \
        afxReflectCommand, WM_COMMAND, code, 0, 0, nullptr, AFX_THUNK_(return AFX_THIS_->fn();) \
    } \
    ,
#define ON_NOTIFY_REFLECT(code, fn) \
    { \
        afxReflectNotify, WM_NOTIFY, static_cast<UINT>(code), 0, 0, nullptr, \
            AFX_THUNK_(AFX_THIS_->fn(reinterpret_cast<NMHDR*>(l_), reinterpret_cast<LRESULT*>(w_)); return TRUE;) \
    } \
    ,
#define ON_NOTIFY_REFLECT_EX(code, fn) \
    { \
        afxReflectNotify, WM_NOTIFY, static_cast<UINT>(code), 0, 0, nullptr, \
            AFX_THUNK_(return AFX_THIS_->fn(reinterpret_cast<NMHDR*>(l_), reinterpret_cast<LRESULT*>(w_));) \
    } \
    ,
// HBRUSH CtlColor(CDC*, UINT nCtlColor); a null brush leaves the message to the parent.
#define ON_WM_CTLCOLOR_REFLECT() \
    { \
        afxReflectMessage, WM_CTLCOLOR, 0, 0, 0, nullptr, \
            AFX_THUNK_(return reinterpret_cast<LRESULT>(AFX_THIS_->CtlColor( \
                CDC::FromHandle(reinterpret_cast<HDC>(w_)), static_cast<UINT>(l_)));) \
    } \
    ,
#define ON_WM_DRAWITEM_REFLECT() \
    { \
        afxReflectMessage, WM_DRAWITEM, 0, 0, 0, nullptr, \
            AFX_THUNK_(AFX_THIS_->DrawItem(reinterpret_cast<LPDRAWITEMSTRUCT>(l_)); return TRUE;) \
    } \
    ,
#define ON_WM_MEASUREITEM_REFLECT() \
    { \
        afxReflectMessage, WM_MEASUREITEM, 0, 0, 0, nullptr, \
            AFX_THUNK_(AFX_THIS_->MeasureItem(reinterpret_cast<LPMEASUREITEMSTRUCT>(l_)); return TRUE;) \
    } \
    ,

// Window messages with their handlers' signatures.
#define AFX_POINT_ \
    CPoint(static_cast<int>(static_cast<short>(LOWORD(l_))), static_cast<int>(static_cast<short>(HIWORD(l_))))
#define AFX_WND_(h)          CWnd::FromHandle(reinterpret_cast<HWND>(h))
#define AFX_VOID_(msg, call) AFX_MSG_(msg, AFX_THIS_->call; return 0;)
#define AFX_MOUSE_(msg, fn)  AFX_VOID_(msg, fn(static_cast<UINT>(w_), AFX_POINT_))
#define AFX_KEY_(msg, fn)    AFX_VOID_(msg, fn(static_cast<UINT>(w_), LOWORD(l_), HIWORD(l_)))

#define ON_WM_CREATE()    AFX_MSG_(WM_CREATE, return AFX_THIS_->OnCreate(reinterpret_cast<LPCREATESTRUCT>(l_));)
#define ON_WM_DESTROY()   AFX_VOID_(WM_DESTROY, OnDestroy())
#define ON_WM_NCDESTROY() AFX_VOID_(WM_NCDESTROY, OnNcDestroy())
#define ON_WM_CLOSE()     AFX_VOID_(WM_CLOSE, OnClose())
#define ON_WM_PAINT()     AFX_VOID_(WM_PAINT, OnPaint())
#define ON_WM_NCPAINT()   AFX_VOID_(WM_NCPAINT, OnNcPaint())
#define ON_WM_ERASEBKGND() \
    AFX_MSG_(WM_ERASEBKGND, return AFX_THIS_->OnEraseBkgnd(CDC::FromHandle(reinterpret_cast<HDC>(w_)));)
#define ON_WM_TIMER() AFX_VOID_(WM_TIMER, OnTimer(static_cast<UINT_PTR>(w_)))
#define ON_WM_SIZE() \
    AFX_VOID_(WM_SIZE, OnSize(static_cast<UINT>(w_), static_cast<short>(LOWORD(l_)), static_cast<short>(HIWORD(l_))))
#define ON_WM_MOVE()              AFX_VOID_(WM_MOVE, OnMove(static_cast<short>(LOWORD(l_)), static_cast<short>(HIWORD(l_))))
#define ON_WM_ENABLE()            AFX_VOID_(WM_ENABLE, OnEnable(static_cast<BOOL>(w_)))
#define ON_WM_SHOWWINDOW()        AFX_VOID_(WM_SHOWWINDOW, OnShowWindow(static_cast<BOOL>(w_), static_cast<UINT>(l_)))
#define ON_WM_ACTIVATE()          AFX_VOID_(WM_ACTIVATE, OnActivate(LOWORD(w_), AFX_WND_(l_), HIWORD(w_)))
#define ON_WM_WINDOWPOSCHANGED()  AFX_VOID_(WM_WINDOWPOSCHANGED, OnWindowPosChanged(reinterpret_cast<WINDOWPOS*>(l_)))
#define ON_WM_WINDOWPOSCHANGING() AFX_VOID_(WM_WINDOWPOSCHANGING, OnWindowPosChanging(reinterpret_cast<WINDOWPOS*>(l_)))
#define ON_WM_LBUTTONDOWN()       AFX_MOUSE_(WM_LBUTTONDOWN, OnLButtonDown)
#define ON_WM_LBUTTONUP()         AFX_MOUSE_(WM_LBUTTONUP, OnLButtonUp)
#define ON_WM_LBUTTONDBLCLK()     AFX_MOUSE_(WM_LBUTTONDBLCLK, OnLButtonDblClk)
#define ON_WM_RBUTTONDOWN()       AFX_MOUSE_(WM_RBUTTONDOWN, OnRButtonDown)
#define ON_WM_RBUTTONUP()         AFX_MOUSE_(WM_RBUTTONUP, OnRButtonUp)
#define ON_WM_RBUTTONDBLCLK()     AFX_MOUSE_(WM_RBUTTONDBLCLK, OnRButtonDblClk)
#define ON_WM_MBUTTONDOWN()       AFX_MOUSE_(WM_MBUTTONDOWN, OnMButtonDown)
#define ON_WM_MOUSEMOVE()         AFX_MOUSE_(WM_MOUSEMOVE, OnMouseMove)
#define ON_WM_NCLBUTTONDOWN()     AFX_MOUSE_(WM_NCLBUTTONDOWN, OnNcLButtonDown)
#define ON_WM_MOUSELEAVE()        AFX_VOID_(WM_MOUSELEAVE, OnMouseLeave())
#define ON_WM_MOUSEWHEEL() \
    AFX_MSG_(WM_MOUSEWHEEL, return AFX_THIS_->OnMouseWheel(LOWORD(w_), static_cast<short>(HIWORD(w_)), AFX_POINT_);)
#define ON_WM_MOUSEACTIVATE() \
    AFX_MSG_(WM_MOUSEACTIVATE, return AFX_THIS_->OnMouseActivate(AFX_WND_(w_), LOWORD(l_), HIWORD(l_));)
#define ON_WM_SETCURSOR() AFX_MSG_(WM_SETCURSOR, return AFX_THIS_->OnSetCursor(AFX_WND_(w_), LOWORD(l_), HIWORD(l_));)
#define ON_WM_NCHITTEST() AFX_MSG_(WM_NCHITTEST, return AFX_THIS_->OnNcHitTest(AFX_POINT_);)
#define ON_WM_NCCALCSIZE() \
    AFX_VOID_(WM_NCCALCSIZE, OnNcCalcSize(static_cast<BOOL>(w_), reinterpret_cast<NCCALCSIZE_PARAMS*>(l_)))
#define ON_WM_CAPTURECHANGED() AFX_VOID_(WM_CAPTURECHANGED, OnCaptureChanged(AFX_WND_(l_)))
#define ON_WM_SETFOCUS()       AFX_VOID_(WM_SETFOCUS, OnSetFocus(AFX_WND_(w_)))
#define ON_WM_KILLFOCUS()      AFX_VOID_(WM_KILLFOCUS, OnKillFocus(AFX_WND_(w_)))
#define ON_WM_KEYDOWN()        AFX_KEY_(WM_KEYDOWN, OnKeyDown)
#define ON_WM_KEYUP()          AFX_KEY_(WM_KEYUP, OnKeyUp)
#define ON_WM_CHAR()           AFX_KEY_(WM_CHAR, OnChar)
#define ON_WM_SYSKEYDOWN()     AFX_KEY_(WM_SYSKEYDOWN, OnSysKeyDown)
#define ON_WM_GETDLGCODE()     AFX_MSG_(WM_GETDLGCODE, return AFX_THIS_->OnGetDlgCode();)
#define ON_WM_HSCROLL() \
    AFX_VOID_(WM_HSCROLL, OnHScroll(LOWORD(w_), HIWORD(w_), reinterpret_cast<CScrollBar*>(AFX_WND_(l_))))
#define ON_WM_VSCROLL() \
    AFX_VOID_(WM_VSCROLL, OnVScroll(LOWORD(w_), HIWORD(w_), reinterpret_cast<CScrollBar*>(AFX_WND_(l_))))
#define ON_WM_QUERYDRAGICON() \
    AFX_MSG_(WM_QUERYDRAGICON, return reinterpret_cast<LRESULT>(AFX_THIS_->OnQueryDragIcon());)
#define ON_WM_HELPINFO()       AFX_MSG_(WM_HELP, return AFX_THIS_->OnHelpInfo(reinterpret_cast<HELPINFO*>(l_));)
#define ON_WM_SYSCOMMAND()     AFX_VOID_(WM_SYSCOMMAND, OnSysCommand(static_cast<UINT>(w_), l_))
#define ON_WM_SYSCOLORCHANGE() AFX_VOID_(WM_SYSCOLORCHANGE, OnSysColorChange())
#define ON_WM_DEVICECHANGE() \
    AFX_MSG_(WM_DEVICECHANGE, return AFX_THIS_->OnDeviceChange(static_cast<UINT>(w_), static_cast<DWORD_PTR>(l_));)
#define ON_WM_COPYDATA() \
    AFX_MSG_(WM_COPYDATA, return AFX_THIS_->OnCopyData(AFX_WND_(w_), reinterpret_cast<COPYDATASTRUCT*>(l_));)
#define ON_WM_WTSSESSION_CHANGE() \
    AFX_VOID_(WM_WTSSESSION_CHANGE, OnSessionChange(static_cast<UINT>(w_), static_cast<UINT>(l_)))
#define ON_WM_DROPFILES() AFX_VOID_(WM_DROPFILES, OnDropFiles(reinterpret_cast<HDROP>(w_)))
// HBRUSH OnCtlColor(CDC*, CWnd* control, UINT nCtlColor) for every WM_CTLCOLOR* message.
#define ON_WM_CTLCOLOR() \
    AFX_MSG_(WM_CTLCOLOR, \
             return reinterpret_cast<LRESULT>(AFX_THIS_->OnCtlColor(CDC::FromHandle(reinterpret_cast<HDC>(w_)), \
                                                                    AFX_WND_(l_), CWnd::CtlColorOfLastMessage()));)
#define ON_WM_DRAWITEM() \
    AFX_VOID_(WM_DRAWITEM, OnDrawItem(static_cast<int>(w_), reinterpret_cast<LPDRAWITEMSTRUCT>(l_)))
#define ON_WM_MEASUREITEM() \
    AFX_VOID_(WM_MEASUREITEM, OnMeasureItem(static_cast<int>(w_), reinterpret_cast<LPMEASUREITEMSTRUCT>(l_)))
