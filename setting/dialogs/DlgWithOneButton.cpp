// The one-button message dialog and its number field.
#include "setting/dialogs/DlgWithOneButton.h"

#include "setting/page/resource.h"

#include <algorithm>
#include <climits>

namespace {

enum Item
{
    ITEM_OK,
    ITEM_CANCEL,
    ITEM_NUMBER,
    ITEM_MESSAGE,
    ITEM_SECOND
};

constexpr UINT_PTR kFocusTimer = 1;
constexpr UINT kFocusDelayMs = 50;
constexpr UINT kCapPeriodMs = 200;
constexpr int kMessageFontHeight = 15;
constexpr int kSecondFontHeight = 14;
constexpr int kLeftAligned = 4;

constexpr NumberMode kNumberModes[] = {
    {2, 20, 2},
    {6, 655340, 3},
};

SkinFrameOptions OneButtonOptions()
{
    SkinFrameOptions options;
    options.skinName = L"skin_singlekey";
    options.section = L"BUTTONPOS";
    options.disabledKey = L"Disable";
    options.drag = false;
    options.filterEnter = false;
    options.filterEscape = false;
    return options;
}

}  // namespace

const NumberMode* NumberModeOf(int mode)
{
    if (mode < 0 || mode >= static_cast<int>(sizeof(kNumberModes) / sizeof(kNumberModes[0])))
        return nullptr;
    return &kNumberModes[mode];
}

int NumberFieldValue(LPCWSTR text)
{
    long long value = 0;
    for (; text && *text >= L'0' && *text <= L'9'; ++text) {
        value = value * 10 + (*text - L'0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

BEGIN_MESSAGE_MAP(CDlgWithOneButton, CSkinFrameDlg)
ON_WM_TIMER()
END_MESSAGE_MAP()

CDlgWithOneButton::CDlgWithOneButton(CWnd* parent, CString message, CString secondText, int mode)
    : CSkinFrameDlg(IDD_ONE_BUTTON, parent, OneButtonOptions()), m_text(message), m_secondText(secondText), m_mode(mode)
{}

void CDlgWithOneButton::GetSkinItems(std::vector<SkinFrameItem>& items)
{
    SkinFrameItem ok = {L"1", &m_ok, false, false};
    ok.hiddenText = true;
    SkinFrameItem cancel = {L"2", &m_cancel, false, false};
    cancel.hiddenText = true;
    items = {ok, cancel, {L"3", nullptr}, {L"4", &m_message, false, false}, {L"5", &m_second, false, false}};
}

void CDlgWithOneButton::CreateOtherItem(const SkinFrameItem&, const _SkinItemInfo& item)
{
    const NumberMode* mode = NumberModeOf(m_mode);
    if (!mode)
        return;
    m_number.Create(WS_CHILD | WS_VISIBLE | ES_NUMBER, CRect(item.left, item.top, item.right, item.bottom), this,
                    ONE_BUTTON_NUMBER_ID);
    m_number.LimitText(mode->lengthLimit);
    SetTimer(kFocusTimer, kFocusDelayMs);
    SetTimer(mode->capTimer, kCapPeriodMs);
}

void CDlgWithOneButton::OnSkinCreated()
{
    const struct
    {
        CBitmapBtn& label;
        const CString& text;
        int fontHeight;
    } labels[] = {{m_message, m_text, kMessageFontHeight}, {m_second, m_secondText, kSecondFontHeight}};
    for (const auto& row : labels) {
        row.label.SetButtonText(row.text, 0, kLeftAligned);
        row.label.m_normalText = row.label.m_hoverText = row.label.m_pressedText = 0xFFFFFF;
        row.label.m_fontHeight = row.fontHeight;
        row.label.m_showText = 1;
    }
}

int CDlgWithOneButton::ReadNumber() const
{
    const NumberMode* mode = NumberModeOf(m_mode);
    if (!mode || !m_number.m_hWnd)
        return 0;
    CString text;
    m_number.GetWindowText(text);
    // The timers' cap holds for a value confirmed before their next tick too.
    return std::min(NumberFieldValue(text), mode->cap);
}

void CDlgWithOneButton::OnSkinButton(int index)
{
    if (index == ITEM_OK) {
        m_nValue = ReadNumber();
        EndDialog(IDOK);
    } else if (index == ITEM_CANCEL) {
        EndDialog(IDCANCEL);
    }
}

BOOL CDlgWithOneButton::PreTranslateMessage(MSG* msg)
{
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN) {
        m_nValue = ReadNumber();
        EndDialog(IDOK);
    }
    return CSkinFrameDlg::PreTranslateMessage(msg);
}

void CDlgWithOneButton::OnTimer(UINT_PTR id)
{
    const NumberMode* mode = NumberModeOf(m_mode);
    if (id == kFocusTimer) {
        KillTimer(kFocusTimer);
        if (m_number.m_hWnd)
            m_number.SetFocus();
        return;
    }
    if (mode && id == mode->capTimer && m_number.m_hWnd) {
        CString text;
        m_number.GetWindowText(text);
        if (NumberFieldValue(text) > mode->cap) {
            m_nValue = mode->cap;
            CString capped;
            capped.Format(L"%d", mode->cap);
            m_number.SetWindowText(capped);
        }
        return;
    }
    Default();
}
