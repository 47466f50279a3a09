// CDlgLoading: the small modal window with an animation shown while the HID service applies the saved
// profile. It asks the service to apply it and ends at the service's answer, or at once without a service.
#pragma once

#include "classlib/Afx.h"

class ImageEx;

class CDlgLoading : public CDialog
{
public:
    explicit CDlgLoading(CWnd* parent = nullptr);
    ~CDlgLoading() override;

    // Called for WM_INITDIALOG: title, picture size, animation, colour-keyed layered window, start timer.
    BOOL OnInitDialog() override;
    // Called by the modal loop: Enter and Escape never close the dialog; the service's answer ends it.
    BOOL PreTranslateMessage(MSG* msg) override;

    int m_applyParameter = 0;    // lParam of the apply request
    BOOL m_postOnStart = FALSE;  // ask the service to apply one second after opening

    // The picture while the dialog lives (null before OnInitDialog and after WM_DESTROY).
    ImageEx* Picture() const { return m_picture; }

private:
    void OnTimer(UINT_PTR id);
    void OnDestroy();

    ImageEx* m_picture = nullptr;  // owned

    DECLARE_MESSAGE_MAP()
};
