// COSDDlg, the hidden trigger window of the OSD program.
#include "osd/OSDDlg.h"

#include "osd/OsdLayout.h"

BEGIN_MESSAGE_MAP(COSDDlg, CDialog)
ON_MESSAGE(WM_KALVOR_OSD_SHOW, OnOsdShow)
ON_MESSAGE(WM_KALVOR_OSD_SHOW_VALUE, OnOsdShowValue)
ON_MESSAGE(WM_OSD_POPUP_ENDED, OnPopupEnded)
ON_WM_DESTROY()
END_MESSAGE_MAP()

COSDDlg::COSDDlg() = default;

COSDDlg::~COSDDlg()
{
    EndPopup();
}

BOOL COSDDlg::CreateTriggerWindow()
{
    return CreateEx(0, AfxRegisterWndClass(0), kOsdTriggerTitle, WS_POPUP, 100, 100, 100, 100, nullptr, nullptr);
}

LRESULT COSDDlg::OnOsdShow(WPARAM type, LPARAM)
{
    ShowPopup(type, 0, kOsdShowTime);
    return 0;
}

LRESULT COSDDlg::OnOsdShowValue(WPARAM type, LPARAM value)
{
    // The value is a 32-bit unsigned number whoever sends it.
    ShowPopup(type, static_cast<UINT>(value), kOsdShowValueTime);
    return 0;
}

LRESULT COSDDlg::OnPopupEnded(WPARAM serial, LPARAM)
{
    // A popup that was replaced has been deleted already; only the one on show is let go here.
    if (m_popup && m_popup->Serial() == serial)
        m_popup.reset();
    return 0;
}

void COSDDlg::OnDestroy()
{
    EndPopup();
    Default();
}

void COSDDlg::ShowPopup(WPARAM type, UINT value, UINT time)
{
    EndPopup();
    const OsdPictureRow* row = FindOsdPicture(type);
    if (!row)
        return;
    auto popup = std::make_unique<CDlgOSD>(*row, value, time, m_nextSerial++, m_hWnd);
    if (popup->Show())
        m_popup = std::move(popup);
}

void COSDDlg::EndPopup()
{
    if (m_popup) {
        m_popup->DestroyWindow();
        m_popup.reset();
    }
}
