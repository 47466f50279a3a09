// CFindScrollBar: finds the scroll bar a horizontal (or vertical) scroll step of the mouse function window
// acts on, for the window under the cursor: the window's own bar, or a scroll bar control among its
// children, its siblings or, for two document views, its parent's children. Used as a plain object.
#pragma once

#include "classlib/Afx.h"

// The window rectangle of the document view whose scroll bar the enumeration seeks.
extern CRect g_rcReference;
// What the enumeration found.
extern HWND g_hFoundScrollBar;
// The last visible window EnumVisibleProc saw; nothing reads it.
extern HWND g_hLastVisible;

// Child-window callback of the document-view search (finder: the CFindScrollBar): FALSE stops at the first
// horizontal scroll bar control within 25 pixels of g_rcReference's sides.
BOOL CALLBACK EnumScrollBarProc(HWND child, LPARAM finder);
// TRUE while the window is visible (recorded in g_hLastVisible), FALSE at the first invisible one.
BOOL CALLBACK EnumVisibleProc(HWND window, LPARAM ignored);

// TRUE when the parent of window, or any further ancestor, has the class "Progman" (the desktop).
BOOL HasDesktopAncestor(HWND window);
// A scroll bar control rectangle that a horizontal step accepts: wider than high, and the reference x left of
// its right edge.
BOOL IsHorizontalBarFor(const RECT& bar, LONG referenceX);
// One that a vertical step accepts: higher than wide, the reference y strictly between top and bottom.
BOOL IsVerticalBarFor(const RECT& bar, LONG referenceY);
// A bar that reaches no more than 25 pixels beyond the left and right sides of the reference rectangle.
BOOL IsBesideReference(const RECT& bar, const RECT& reference);

class CFindScrollBar : public CWnd
{
public:
    enum
    {
        kHorizontal = 1,
        kVertical = 2  // any mode other than 1 counts as vertical
    };

    CFindScrollBar() = default;
    // No window is made for it, and its message map is the base class's.
    ~CFindScrollBar() override = default;

    // The cursor position in screen coordinates.
    void SetPoint(int x, int y);
    // FALSE for null, the desktop window and the desktop's icon view.
    BOOL IsUsableWindow(HWND window) const;
    BOOL IsOnDesktop(HWND window) const;
    BOOL HasScrollBar(HWND window, int mode) const;
    HWND FindChildScrollBar(HWND window, int mode) const;
    HWND FindSiblingScrollBar(HWND window, int mode) const;
    HWND FindHorizontalScrollBar(HWND window);
    HWND FindVerticalScrollBar(HWND window);

private:
    // The part of the search both directions share; *target is the window under the cursor.
    HWND FindOwnOrNearScrollBar(HWND window, int mode, HWND* target) const;
    // A scroll bar of the sibling that the sibling search accepts, else null.
    HWND SiblingBar(HWND sibling, int mode, BOOL preceding) const;

    int m_x = 0;
    int m_y = 0;
};
