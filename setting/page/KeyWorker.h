// The dialogs the page's key-assignment worker asks for an assignment's details. Tests answer in their
// place; the real ones are modal dialogs with the page as parent.
#pragma once

#include "classlib/Afx.h"
#include "setting/dialogs/KeyCapture.h"

class CKeyAssignDialogs
{
public:
    virtual ~CKeyAssignDialogs() = default;
    // The number dialog in mode 0 with the message text: IDOK with value set.
    virtual INT_PTR AskNumber(CWnd* parent, const CString& text, int& value);
    // The launch-program dialog: IDOK with both paths set.
    virtual INT_PTR AskProgram(CWnd* parent, CString& program, CString& picture);
    // The single-key dialog, its start value in keys: IDOK with the combination in keys.
    virtual INT_PTR AskKeys(CWnd* parent, CKeyCapture& keys);
};

// null: the real dialogs.
void SetKeyAssignDialogs(CKeyAssignDialogs* dialogs);

// Default function code per slot, taken when a key combination grows beyond five keys.
constexpr BYTE KEY_SLOT_DEFAULT_CODES[] = {112, 114, 113, 115, 116, 106, 20, 21};
constexpr int KEY_SLOT_FRAME_SIZE = 60;
constexpr COLORREF KEY_SLOT_FRAME_OVER = RGB(236, 108, 0);
constexpr COLORREF KEY_SLOT_FRAME_LEFT = RGB(255, 255, 255);
