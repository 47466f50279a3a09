// The page's key-assignment worker: the key sub-views, the drags and drops of function numbers onto the key
// slots, and the assignments they make in the working profile's button records.
#include "setting/page/KeyWorker.h"

#include "public/IniFile.h"
#include "setting/dialogs/DlgWithOneButton.h"
#include "setting/dialogs/LuanchProgram.h"
#include "setting/dialogs/SingleKey.h"
#include "setting/page/DTCfgDlg.h"
#include "setting/store/ProfileStore.h"
#include "setting/store/StoreFolders.h"

#include <cstring>
#include <cwchar>

namespace {

constexpr int kMacroCode = 200;          // every number from 200 on is a macro
constexpr int kLastFunctionNumber = 10;  // numbers up to it are no key functions
constexpr int kDragOver = 0;             // low word of a drag-over's wParam while a number is over the target
constexpr int kNumberInput = 43;         // 56's extras: ')' and '*' give fixed values, '+' asks
constexpr int kMaxStoredKeys = 5;
constexpr int kLongestPath = STORE_NAME_CHARS - 1;

// The last drag-over, one for the library.
int g_lastDragState = -1;
int g_lastDragSlot = -1;

CKeyAssignDialogs g_realDialogs;
CKeyAssignDialogs* g_dialogs = &g_realDialogs;

struct AssignContext
{
    CDTCfgDlg* page;
    _KeyAssignInfo& slot;
    int index;
    int code;
    int extra;
};

void AssignCode(AssignContext& c)
{
    c.slot.type = static_cast<BYTE>(c.code);
}

void AssignNumberKey(AssignContext& c)
{
    c.slot.type = static_cast<BYTE>(c.code);
    if (c.extra == 41) {
        c.slot.parameter = 3;
    } else if (c.extra == 42) {
        c.slot.parameter = 5;
    } else if (c.extra == kNumberInput) {
        CString skin;
        skin.Format(L"%sskins\\skin_singlekey.ini", ModuleFolder());
        const CString text = CIniFile(skin).GetString(L"BUTTONSTRING", L"1", L"");
        int value = 0;
        if (g_dialogs->AskNumber(c.page, text, value) == IDOK)
            c.slot.parameter = value;
    }
}

void AssignProgram(AssignContext& c)
{
    CString program, picture;
    if (g_dialogs->AskProgram(c.page, program, picture) != IDOK || program.IsEmpty())
        return;
    // A path cut to the field would name another file.
    if (program.GetLength() > kLongestPath)
        return;
    c.slot.type = static_cast<BYTE>(c.code);
    std::memset(c.slot.programPath, 0, sizeof(c.slot.programPath));
    std::memset(c.slot.picturePath, 0, sizeof(c.slot.picturePath));
    wcscpy_s(c.slot.programPath, program);
    if (picture.GetLength() <= kLongestPath)
        wcscpy_s(c.slot.picturePath, picture);
}

void AssignKeys(AssignContext& c)
{
    CKeyCapture keys;
    if (c.slot.type == 82) {
        keys.m_byOtherKey = c.slot.count;
    } else if (c.slot.type == 254) {
        std::memcpy(keys.m_KeyData, c.slot.keyData, sizeof(keys.m_KeyData));
        keys.m_nKeyCount = c.slot.count / 2;
    }
    if (g_dialogs->AskKeys(c.page, keys) != IDOK)
        return;
    if (keys.m_nKeyCount > kMaxStoredKeys) {
        c.slot.type = KEY_SLOT_DEFAULT_CODES[c.index];
        return;
    }
    c.slot.type = 254;
    c.slot.parameter = 1;
    c.slot.count = static_cast<BYTE>(keys.m_nKeyCount * 2);
    std::memcpy(c.slot.keyData, keys.m_KeyData, sizeof(c.slot.keyData));
}

void AssignMacro(AssignContext& c)
{
    c.slot.type = static_cast<BYTE>(c.code);
    std::memset(c.slot.macroName, 0, sizeof(c.slot.macroName));
}

// Codes with more to do than taking the code; every other code is taken as it is.
const struct AssignRow
{
    int code;
    void (*assign)(AssignContext&);
} kAssignRows[] = {
    {56, AssignNumberKey}, {57, AssignProgram}, {82, AssignKeys}, {254, AssignKeys}, {kMacroCode, AssignMacro},
};

}  // namespace

INT_PTR CKeyAssignDialogs::AskNumber(CWnd* parent, const CString& text, int& value)
{
    CDlgWithOneButton dialog(parent, text, L"", 0);
    const INT_PTR result = dialog.DoModal();
    value = dialog.m_nValue;
    return result;
}

INT_PTR CKeyAssignDialogs::AskProgram(CWnd* parent, CString& program, CString& picture)
{
    CLuanchProgram dialog(parent);
    const INT_PTR result = dialog.DoModal();
    program = dialog.GetProgramPath();
    picture = dialog.GetPicturePath();
    return result;
}

INT_PTR CKeyAssignDialogs::AskKeys(CWnd* parent, CKeyCapture& keys)
{
    CSingleKey dialog(parent);
    static_cast<CKeyCapture&>(dialog) = keys;
    const INT_PTR result = dialog.DoModal();
    if (result == IDOK)
        keys = dialog;
    return result;
}

void SetKeyAssignDialogs(CKeyAssignDialogs* dialogs)
{
    g_dialogs = dialogs ? dialogs : &g_realDialogs;
}

BOOL CDTCfgDlg::AssignButtonFunction(int code, int slot, int extra)
{
    if (slot < 0 || slot >= KEY_BUTTON_COUNT)
        return FALSE;
    AssignContext context = {this, g_SettingBlock.profile.KeyAssign[slot], slot, code, extra};
    void (*assign)(AssignContext&) = AssignCode;
    for (const AssignRow& row : kAssignRows) {
        if (row.code == code)
            assign = row.assign;
    }
    assign(context);
    return TRUE;
}

void CDTCfgDlg::OnKeyTab(int subView)
{
    SetButtonOn(subView == KEY_SUBVIEW_A ? BTN_KEY_TAB_A : BTN_KEY_TAB_B, 1);
    if (m_keySubView == subView)
        return;
    m_keySubView = subView;
    ShowKeySubView(subView);
}

void CDTCfgDlg::ShowKeySubView(int subView)
{
    switch (subView) {
    case KEY_SUBVIEW_A:
        m_keySubView = subView;
        SetButtonOn(BTN_KEY_TAB_A, 1);
        SetButtonOn(BTN_KEY_TAB_B, 0);
        break;
    case KEY_SUBVIEW_B:
        m_keySubView = subView;
        SetButtonOn(BTN_KEY_TAB_A, 0);
        SetButtonOn(BTN_KEY_TAB_B, 1);
        break;
    case VIEW_KEYS_ALTERNATE:
        m_keySubView = subView;
        SetButtonOn(BTN_KEY_TAB_A, 0);
        SetButtonOn(BTN_KEY_TAB_B, 0);
        m_selectedKeySlot = -1;
        m_selectedKeySlotAlternate = -1;
        break;
    default:
        break;
    }
}

void CDTCfgDlg::DrawKeySlotFrame(int slot, COLORREF colour)
{
    const CRect& place = m_keySlotRects[slot];
    if (place.IsRectEmpty())
        return;
    CClientDC dc(this);
    CBrush brush;
    brush.CreateSolidBrush(colour);
    const CRect frame(place.left, place.top, place.left + KEY_SLOT_FRAME_SIZE, place.top + KEY_SLOT_FRAME_SIZE);
    dc.FrameRect(&frame, &brush);
}

LRESULT CDTCfgDlg::OnBtnDragStart(WPARAM, LPARAM button)
{
    m_dragStartButton = reinterpret_cast<HWND>(button);
    return 1;
}

LRESULT CDTCfgDlg::OnBtnDragOver(WPARAM info, LPARAM button)
{
    // The index comes from a posted message: only the eleven slots are looked up.
    const int index = static_cast<int>(button);
    if (index < 0 || index >= KEY_SLOT_COUNT)
        return 0;
    const int state = LOWORD(info), number = HIWORD(info);
    g_lastDragState = state;
    g_lastDragSlot = index;
    if (state == kDragOver) {
        if (index < KEY_BUTTON_COUNT)
            DrawKeySlotFrame(index, KEY_SLOT_FRAME_OVER);
        else if (index == KEY_SLOT_DROP && number < kLastFunctionNumber)
            SetButtonOn(BTN_KEY_DROP, 1);
    } else if (index == KEY_SLOT_DROP) {
        SetButtonOn(BTN_KEY_DROP, 0);
    } else {
        DrawKeySlotFrame(index, KEY_SLOT_FRAME_LEFT);
    }
    return 0;
}

LRESULT CDTCfgDlg::OnBtnDropFunction(WPARAM number, LPARAM button)
{
    const int value = static_cast<int>(number), index = static_cast<int>(button);
    if (index == KEY_SLOT_DROP)
        return 1;
    if (value > kLastFunctionNumber) {
        const bool macro = value >= kMacroCode;
        AssignButtonFunction(macro ? kMacroCode : value, index, macro ? value - kMacroCode : 0);
    } else if (index >= 0 && index < KEY_SLOT_DROP) {
        DrawKeySlotFrame(index, KEY_SLOT_FRAME_LEFT);
    }
    return 1;
}
