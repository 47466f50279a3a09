// COSDDlg: the OSD program's hidden trigger window. Each trigger message ends the popup on show, if any,
// and shows the popup of its picture type; types without a picture show nothing.
#pragma once

#include "classlib/Dialog.h"
#include "osd/DlgOSD.h"

#include <memory>

class COSDDlg : public CDialog
{
public:
    COSDDlg();
    ~COSDDlg() override;

    // Creates the hidden window (never shown) with the program's trigger title.
    BOOL CreateTriggerWindow();

private:
    LRESULT OnOsdShow(WPARAM type, LPARAM);
    LRESULT OnOsdShowValue(WPARAM type, LPARAM value);
    LRESULT OnPopupEnded(WPARAM serial, LPARAM);
    void OnDestroy();

    void ShowPopup(WPARAM type, UINT value, UINT time);
    // Ends the popup on show at once, so that it is gone before the next one is made.
    void EndPopup();

    std::unique_ptr<CDlgOSD> m_popup;
    UINT m_nextSerial = 1;

    DECLARE_MESSAGE_MAP()
};
