// The page's two modal dialogs: the loading dialog during an apply and the profile manager. Both take the
// page as their parent, so the launcher under it stays disabled while they run.
#include "setting/dialogs/DlgLoading.h"
#include "setting/dialogs/ManageModeProfile.h"
#include "setting/page/DTCfgDlg.h"

INT_PTR CDTCfgDlg::RunLoadingDialog(int applyParam)
{
    CDlgLoading loading(this);
    loading.m_applyParameter = applyParam;
    loading.m_postOnStart = TRUE;
    return loading.DoModal();
}

void CDTCfgDlg::OpenProfileManager()
{
    CManageModeProfile manager(this);
    manager.DoModal();
    // The manager may have renamed, reset or re-pictured the profile the working block holds.
    RefreshControls();
    LoadProfilePicture();
    if (m_hWnd)
        Invalidate(TRUE);
}
