// CDlgWithOneButton: a small modal message dialog that, in its number modes, asks for a whole number.
#pragma once

#include "setting/controls/ClrEdit.h"
#include "setting/dialogs/SkinFrameDlg.h"

constexpr UINT ONE_BUTTON_NUMBER_ID = 16386;

// A number mode: its field's length limit, the cap and the timer that applies it (every 200 ms).
struct NumberMode
{
    int lengthLimit;
    int cap;
    UINT_PTR capTimer;
};
// The row of mode 0 or 1; null for any other mode (no number field).
const NumberMode* NumberModeOf(int mode);
// The value of a number field's text: its leading decimal digits (0 for none).
int NumberFieldValue(LPCWSTR text);

class CDlgWithOneButton : public CSkinFrameDlg
{
public:
    CDlgWithOneButton(CWnd* parent, CString message, CString secondText, int mode);
    CDlgWithOneButton(const CDlgWithOneButton&) = delete;
    CDlgWithOneButton& operator=(const CDlgWithOneButton&) = delete;

    // Called by the modal loop: a key-down of Enter takes the number and ends the dialog, then the frame's
    // handling runs.
    BOOL PreTranslateMessage(MSG* msg) override;

    int m_nValue = 0;

    CBitmapBtn m_ok;
    CBitmapBtn m_cancel;
    CBitmapBtn m_message;
    CBitmapBtn m_second;
    CClrEdit m_number;

protected:
    void GetSkinItems(std::vector<SkinFrameItem>& items) override;
    void CreateOtherItem(const SkinFrameItem& spec, const _SkinItemInfo& item) override;
    void OnSkinCreated() override;
    void OnSkinButton(int index) override;

private:
    // The field's value within the mode's cap; 0 without a field.
    int ReadNumber() const;
    void OnTimer(UINT_PTR id);

    CString m_text;
    CString m_secondText;
    int m_mode;

    DECLARE_MESSAGE_MAP()
};
