// CMouseFunction: mouse functions for a pointing device: synthetic clicks of each button and wheel notches
// at the cursor, and a horizontal scroll step that reaches programs whose windows take no horizontal wheel
// input, through the scroll bar the finder gives and messages, keys or clicks chosen by window class.
#pragma once

#include "classlib/Afx.h"

// The horizontal scroll step's handling of a window class.
enum class MouseWindowKind
{
    kPlain = 0,        // WM_HSCROLL to the window itself (a browser view: its document's scrollBy)
    kParentHScroll,    // kinds 1, 3, 4, 5, 6: WM_HSCROLL with the bar to the bar's parent
    kSpreadsheet = 2,  // a primary click on the bar's arrow
};

struct MouseWindowClass
{
    LPCWSTR className;
    int kind;      // 0 .. 6 as the window kinds are numbered; 1, 3, 4, 5 and 6 are handled alike
    BOOL browser;  // the left and right arrow keys go to the bar
};

// The kind and browser flag of a window class (every row is tested, a later match overrides).
MouseWindowClass MouseWindowClassOf(LPCWSTR className);
MouseWindowKind HandlingOf(int kind);

// Normalised absolute coordinate (0 .. 65535) of a pixel on a screen side of that many pixels, mapped back
// to the same pixel by the system's x * side / 65536.
LONG AbsoluteInputCoordinate(int pixel, int side);

class CMouseFunction : public CWnd
{
    DECLARE_DYNAMIC(CMouseFunction)
public:
    CMouseFunction() = default;
    // Its message map is the base class's: it handles no message of its own.
    ~CMouseFunction() override = default;

    // Each event carries the current message's extra information (GetMessageExtraInfo).
    void ClickLeft();
    void ClickRight();
    void DoubleClickLeft();
    void ClickMiddle();
    void ClickXButton2();
    void ClickXButton1();
    void WheelUp();
    void WheelDown();

    // steps > 0 scrolls left, < 0 right, |steps| times, in the window under the cursor.
    void ScrollHorizontal(int steps);
    // n steps of the browser view under the cursor through its document's window scrollBy; when that fails,
    // n WM_HSCROLL messages instead.
    void ScrollBrowserHorizontal(int n, BOOL left);
    // TRUE when the parent of window, or any further ancestor, has the class "Progman" (the desktop).
    BOOL IsOnDesktop(HWND window) const;

private:
    // One step of kinds 2, 1/3-6 and the browser keys toward the bar; FALSE for kind 0.
    BOOL StepTowardBar(HWND bar, MouseWindowClass kind, BOOL left);
};
