// CHubvaneDlg: the launcher's borderless, skinned main window; hosts the shown device's settings page.
#pragma once

#include "classlib/Dc.h"
#include "classlib/Dialog.h"
#include "hubvane/SettingHost.h"

class CHubvaneDlg : public CDialog
{
public:
    explicit CHubvaneDlg(CWnd* parent = nullptr);
    ~CHubvaneDlg() override;

    // The settings-library host operations, on this window.
    void SwitchToDevice(int index) { m_Host.SwitchToDevice(index); }
    BOOL LoadSettingDll(LPCWSTR folder) { return m_Host.LoadSettingDll(folder); }
    BOOL UnloadSettingDll() { return m_Host.UnloadSettingDll(); }
    void SetPreAndNext() { m_Host.SetPreAndNext(); }
    // Shapes and sizes the window from the skin mask and reads the debug switch.
    void LoadSkin();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    // Called for each message of the modal loop: the page's pre-translation first; Esc and Enter swallowed.
    BOOL PreTranslateMessage(MSG* msg) override;
    // Called for every message the map leaves and for Default(): the page gets its share first.
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL OnInitDialog() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    BOOL OnEraseBkgnd(CDC* dc);
    void OnLButtonDown(UINT flags, CPoint point);
    void OnDestroy();
    void OnClose();
    BOOL OnHelpInfo(HELPINFO* info);
    DECLARE_MESSAGE_MAP()

private:
    void ShowNoDeviceWarning();

    CSettingHost m_Host;
    HICON m_hIcon;
};
