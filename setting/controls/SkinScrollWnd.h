// CSkinScrollWnd: a frame that takes a control's place, clips the control's own scroll bars inside a "LIMIT"
// child and shows two skinned bars where they would be, keeping both in step. HookControl installs it,
// UnhookSkinScroll removes it.
#pragma once

#include "classlib/Afx.h"
#include "setting/controls/SkinScrollBar.h"

// Posted by the hooked control's procedure to its frame: wParam the control has WS_VSCROLL, lParam it has
// WS_EX_LEFTSCROLLBAR.
constexpr UINT WM_USER_SKINSCROLL_LAYOUT = WM_USER + 100;

class CSkinScrollWnd : public CWnd
{
public:
    // Hooks the control (the frame object comes from the heap; UnhookSkinScroll deletes it). TRUE.
    BOOL HookControl(HWND control, HBITMAP skin);

    int m_w = 16;
    CSkinScrollBar m_horizontal;
    CSkinScrollBar m_vertical;
    CWnd m_limit;
    HBITMAP m_skin = nullptr;
    int m_forwarding = 0;
    int m_corner = 0;  // 0 none, 1 bottom left, 2 bottom right
    WNDPROC m_controlProc = nullptr;
    WNDPROC m_limitProc = nullptr;
    HWND m_control = nullptr;
    int m_unhooking = 0;  // set while UnhookSkinScroll takes the frame down
    int m_dying = 0;      // set when the frame's window is destroyed from outside (its parent went)

    // Called after the window is gone: a frame destroyed from outside deletes itself.
    void PostNcDestroy() override;

private:
    LRESULT OnLayout(WPARAM wParam, LPARAM lParam);
    void OnSize(UINT type, int width, int height);
    void OnVScroll(UINT code, UINT position, CScrollBar*);
    void OnHScroll(UINT code, UINT position, CScrollBar*);
    void OnTimer(UINT_PTR id);
    void OnPaint();
    void OnDestroy();
    friend LRESULT CALLBACK SkinScrollControlProc(HWND, UINT, WPARAM, LPARAM);

    DECLARE_MESSAGE_MAP()
};

// Removes the frame around a hooked control; TRUE (also for a control that was never hooked).
BOOL UnhookSkinScroll(HWND control);
// Called when the library unloads: the frame's window class goes with it.
void UnregisterSkinScrollFrameClass();
